/*
 * Forwards picker requests to the host and routes its answers to the delegate registered when they
 * arrive, or drops them when there is none.
 */
#include "bridges/picker_manager.h"

#include "bridges/jni_requests.h"

namespace bridges {

PickerDelegate::~PickerDelegate() {
    PickerManager::forget(this);
}

void PickerManager::forget(const PickerDelegate* delegate) {
    // Only the current holder is cleared, so a scene destroyed late leaves its successor's
    // registration alone.
    if (delegate_ == delegate)
        delegate_ = nullptr;
}

void PickerManager::getTimePicker(int pickerId, int hour, int minute) {
    getPickerJni(pickerId, hour, minute);
}

void PickerManager::deleteTimePicker() {
    deleteTimePickerJni();
}

void PickerManager::onSuccessPicker(int hour, int minute) {
    if (delegate_)
        delegate_->onSuccessPicker(hour, minute);
}

void PickerManager::onCancelPicker() {
    if (delegate_)
        delegate_->onCancelPicker();
}

}  // namespace bridges
