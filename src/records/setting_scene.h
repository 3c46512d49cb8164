#pragma once

#include <array>
#include <string>

#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "bridges/picker_delegate.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "records/work_day.h"

namespace records {

// Which time the open picker sets: none yet, the start or the end. Only Start is told apart:
// any other target sets the end, as the picker's answers have always done.
enum class PickerTarget {
    None,
    Start,
    End,
};

// The weekly roster: work days, one start and one end time for all of them, and the clock-in
// alarm. Edits stay in the scene until the save button writes them.
class SettingScene : public engine::Layer, public bridges::PickerDelegate {
  public:
    // Children by tag.
    static constexpr int kDialogTag = 4;
    static constexpr int kDialogImageTag = 3;

    static engine::Scene* createScene();
    std::string className() const override { return "SettingScene"; }
    ~SettingScene() override = default;
    void onEnter() override;
    bool init();
    void initView();

    std::string getRosterStart() const;
    std::string getRosterEnd() const;
    void buttonRosterStartCallback(engine::Ref* sender);
    void buttonRosterEndCallback(engine::Ref* sender);
    void buttonRosterEnterCallback(engine::Ref* sender);
    void showDialog(const std::string& title, const std::string& message, const std::string& note);
    void buttonCloseCallback(engine::Ref* sender);

    void onSuccessPicker(int hour, int minute) override;
    void onCancelPicker() override;
    void onClosePicker(int hour, int minute) override;

    app::MenuLayer* menuLayer() const { return menuLayer_; }
    int saved() const { return saved_; }
    PickerTarget pickerTarget() const { return pickerTarget_; }

  private:
    template <typename T, typename... A>
    friend T* app::createLayer(A&&... args);
    SettingScene() = default;

    void load();
    // The picked or cancelled time of the current target, into the edits and its label.
    void setTargetTime(int hour, int minute);
    // `pickerId` is the host's number of the picker: 0 start, 1 end.
    void openPicker(PickerTarget target, int pickerId, int hour, int minute);
    // Removes the dialog, gives the main menu back and, after a good save, returns to My Page.
    void dialogClosed(engine::Node* layer);

    ClockReading clock_;
    int saved_ = 0;
    PickerTarget pickerTarget_ = PickerTarget::None;
    int startHour_ = 0, startMinute_ = 0, endHour_ = 0, endMinute_ = 0;
    bool alarmOn_ = true;
    std::array<bool, 7> workDay_{};
    engine::Label* startLabel_ = nullptr;
    engine::Label* endLabel_ = nullptr;
    app::MenuLayer* menuLayer_ = nullptr;
    std::array<engine::Menu*, 7> dayMenus_{};
    engine::Menu* mainMenu_ = nullptr;
    engine::WeakRef<engine::Menu> dialogCloseMenu_;
};

}  // namespace records
