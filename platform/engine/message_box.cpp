/*
 * Records each box before handing it to the presenter, if one is set; reset drops the records and
 * the presenter together.
 */
#include "engine/message_box.h"

#include "engine/context.h"

namespace engine {

MessageBox& MessageBox::shared() {
    return Context::current().messageBox();
}

void MessageBox::show(const std::string& text, const std::string& title) {
    shown_.push_back({title, text});
    if (presenter_)
        presenter_(shown_.back());
}

void MessageBox::reset() {
    shown_.clear();
    presenter_ = nullptr;
}

}  // namespace engine
