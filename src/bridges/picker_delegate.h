#pragma once

namespace bridges {

// Answers of the time picker. A scene derives from it beside its engine base and overrides what
// it needs; the slots stay in this order.
class PickerDelegate {
  public:
    virtual void onSuccessPicker(int /*hour*/, int /*minute*/) {}
    virtual void onCancelPicker() {}
    // No host answer reaches this one; it is kept for the scenes that override it.
    virtual void onClosePicker(int /*hour*/, int /*minute*/) {}

  protected:
    PickerDelegate() = default;
    PickerDelegate(const PickerDelegate&) = default;
    PickerDelegate& operator=(const PickerDelegate&) = default;
    // Not virtual: nobody deletes through this base. Drops the registration with PickerManager if
    // this object still holds it, so a destroyed delegate is never called.
    ~PickerDelegate();
};

}  // namespace bridges
