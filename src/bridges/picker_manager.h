#pragma once

#include "bridges/picker_delegate.h"

namespace bridges {

// The host's time picker. The scene registers itself right before each request; the answer goes
// to whoever registered last.
class PickerManager {
  public:
    PickerManager() = delete;

    static void setDelegate(PickerDelegate* delegate) { delegate_ = delegate; }
    static PickerDelegate* delegate() { return delegate_; }

    // pickerId 0 roster start, 1 roster end, 2 clock-out time; the picker opens at hour:minute.
    static void getTimePicker(int pickerId, int hour, int minute);
    static void deleteTimePicker();

    // Called by the host's answers; nothing happens without a delegate.
    static void onSuccessPicker(int hour, int minute);
    static void onCancelPicker();

  private:
    friend class PickerDelegate;
    static void forget(const PickerDelegate* delegate);
    static inline PickerDelegate* delegate_ = nullptr;
};

}  // namespace bridges
