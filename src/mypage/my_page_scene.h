#pragma once

#include <string>
#include <vector>

#include "actors/chara_type.h"
#include "actors/weather_type.h"
#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "bridges/location_delegate.h"
#include "bridges/picker_delegate.h"
#include "bridges/post_gate.h"
#include "bridges/social_delegate.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "mypage/location_retry.h"
#include "mypage/overtime_scene.h"
#include "mypage/remote_config.h"
#include "mypage/talk_script.h"
#include "records/work_day.h"

namespace actors {
class Chara;
}

namespace mypage {

// The kinds of My Page's message dialog: a plain message, the location-service notice with the
// check box that silences it for this launch, and the network notice.
enum class DialogMode {
    Message,
    LocationNotice,
    NetworkNotice,
};

// The main scene: the time card, the dog and its companions. One class spread over files by
// concern: my_page_scene.cpp (creation, layout, the common dialog), attendance_panel.cpp (the
// panel), attendance_count.cpp (the counts), attendance_dialogs.cpp (clock-in and day off),
// alarm_setting.cpp (the host's alarm), clockout.cpp (confirmation, records, result),
// time_correction.cpp (the picker), point_award.cpp (bone points and the tweet's answers),
// remote_config_request.cpp (the configuration), weather_view.cpp (location, weather and the
// backdrop), chara_life.cpp (the dog, its touches, its overtime scenes and the paw button),
// talk_view.cpp (the talk balloons).
class MyPageScene : public engine::Layer,
                    public bridges::LocationDelegate,
                    public bridges::PickerDelegate,
                    public bridges::SocialDelegate {
  public:
    // Children of the scene by tag.
    static constexpr int kBackdropTag = 0;
    static constexpr int kFrontWeatherTag = 1;
    static constexpr int kPawMenuTag = 2;
    static constexpr int kHeaderTag = 3;
    static constexpr int kDialogTag = 4;
    static constexpr int kResultDialogTag = 5;
    static constexpr int kRestMenuTag = 17;
    static constexpr int kAttendMenuTag = 18;
    static constexpr int kClockoutMenuTag = 19;
    static constexpr int kCharaTag = 7;
    static constexpr int kCharaTouchAreaTag = 9;
    // Children of the header by tag.
    static constexpr int kPointLabelTag = 20;
    static constexpr int kTimeLeftCaptionTag = 15;
    static constexpr int kOvertimeCaptionTag = 16;
    // Talk balloons: line i's balloon and its link button; the blinking icon inside a balloon.
    static constexpr int kBalloonTagBase = 1000;
    static constexpr int kLinkTagBase = 2000;
    static constexpr int kTalkIconTag = 10;
    // The one-shot timer that brings the paw button back: set when a talk ends (talk_view.cpp),
    // re-armed or cancelled by the button's own wait (chara_life.cpp), so both name this one.
    static constexpr const char* kPawButtonTimer = "viewButtonNikukyu";

    static engine::Scene* createScene();
    std::string className() const override { return "MyPageScene"; }
    bool init();
    void initView();
    void onEnter() override;
    // Keeps the dog's touch area on the dog.
    void update(float dt) override;

    void sePlay();
    void showDialog(DialogMode mode, const std::string& text);
    void buttonCloseCallback(engine::Ref* sender);
    // Closes whichever dialog is on tag 4.
    void dialogClockoutClosed1();
    void buttonHowToPlayCallback(engine::Ref* sender);

    // --- attendance panel
    void rosterView();
    int getRosterStartTime() const;
    int getRosterEndTime() const;
    void buttonRestCallback(engine::Ref* sender);
    void buttonRestYesCallback(engine::Ref* sender);
    void buttonRestNoCallback(engine::Ref* sender);
    void buttonAttendCallback(engine::Ref* sender);
    void buttonAttendYesCallback(engine::Ref* sender);
    void buttonAttendCloseCallback(engine::Ref* sender);
    void buttonAttendNoCallback(engine::Ref* sender);
    // The counts, every second while clocked in: time left, then overtime.
    void diffCountA(float dt);
    void diffCountB(float dt);
    void stopCounts();

    // Hands the roster and today's record to the host's alarm service.
    void alarmSetting(bool flag);

    // --- remote configuration
    void getConfig(int unused);
    void callbackHttpRequestConfig(bool succeeded, int statusCode, const std::string& body,
                                   const std::string& error);

    // --- weather
    // Rebuilds the two backdrop layers (the first build has none to remove).
    void createWeather(bool first, actors::WeatherType weather);
    // Shows the cached weather when it is fresh, else asks for the location.
    void weatherView();
    void getLocationData(float dt);
    void onSuccess(std::string latitude, std::string longitude) override;
    void onCancel(int code) override;
    void getWeather(double latitude, double longitude);
    void callbackHttpRequest(bool succeeded, int statusCode, const std::string& body,
                             const std::string& error);
    void showWeatherData(int id, int windSpeed, const std::string& icon, const std::string& main,
                         const std::string& location);

    // --- the dog
    void createChara(bool first);
    void charaTouchListener(actors::Chara* chara);
    void charaEnjoying(float dt);
    void seFinishCallBack(int audioId, const std::string& file);
    // The overtime tick's part: the scene that fits the overtime and the weather.
    void overtimeScene();
    void viewButtonNikukyu(float dt);

    // --- talks
    void buttonTalkCallback(engine::Ref* sender);
    void talkSelect();
    void callbackHttpRequestTalk(bool succeeded, int statusCode, const std::string& body,
                                 const std::string& error);
    void talkSelectRecovery(int look, int weather);
    // Shows the next line, or ends the talk after its last.
    void talkManager();
    void talkRemove();
    void buttonLinkCallback(engine::Ref* sender);
    void getPointBoneTalk();

    // --- clock-out
    void buttonClockoutCallback(engine::Ref* sender);
    void buttonClockoutYesCallback(engine::Ref* sender);
    // The change-time button: opens the host's clock-out picker.
    void buttonClockoutNoCallback(engine::Ref* sender);
    void buttonClockoutTwitterCallback(engine::Ref* sender);
    void buttonClockoutCloseCallback(engine::Ref* sender);
    // Closes the result dialog and the confirmation beneath it.
    void dialogClockoutClosed2();

    void onSuccessPicker(int hour, int minute) override;
    void onCancelPicker() override;
    void onClosePicker(int hour, int minute) override;

    // --- bone points
    void getPointAnim();
    void getPointBoneTwitter();
    void onSuccessTwitter() override;
    void onFailTwitter() override;
    void onSuccessAuth() override;
    void onFailAuth() override;

    // The date the records of the last panel build belong to: today's or yesterday's.
    records::Date currentWorkDay() const;

    // --- what the scene shows, for its callers and tests
    // A dialog is open (the menu bar is off meanwhile).
    bool dialogOpen() const { return isDialog; }
    app::MenuLayer* menuBar() const { return menuLayer; }
    // The buttons of the open dialog; null when none is open.
    engine::Menu* dialogButtons() const { return dialogMenu.get(); }
    // The panel's count (time left or overtime); null when the panel shows none.
    engine::Label* countDisplay() const { return countLabel; }
    // The current work day's record: 0 nothing, 1 clocked in, 2 clocked out, 3 day off.
    int recordState() const { return isRecord; }
    // The dog's programme, and the one the last clock-out result showed.
    int programme() const { return animType; }
    int resultProgramme() const { return animTypeSave; }
    // The overtime of the clock-out waiting for its confirmation.
    int pendingOvertime() const { return overtimeMinutes; }
    const std::string& clockoutTweet() const { return tweetText; }
    // The points of the last award.
    int lastAward() const { return addPoint; }
    // Whether the location notice may still show in this launch.
    bool locationNoticeAllowed() const { return locationFlag; }
    int locationRetries() const { return retry_.count(); }
    // The next talk line (1-based; 0: no talk running).
    int nextTalkLine() const { return talkIndex; }
    bool pawButtonReady() const { return talkButtonReady == 1; }
    const std::vector<TalkLinkUrl>& talkLinks() const { return _talkLinkUrl; }

  private:
    // Sets state that only the content server's configuration sets otherwise.
    friend class MyPageSceneTestPeer;
    template <typename T, typename... A>
    friend T* app::createLayer(A&&... args);
    MyPageScene() = default;

    // The common dialog on tag 4: refused (null, logged) while one is open; otherwise the menu
    // bar is switched off and the board returned, popping in.
    engine::Sprite* openCommonDialog();
    // Shrinks the tag-4 dialog away, then gives the menu bar back.
    void closeCommonDialog();
    // A system-font label on a dialog board.
    static engine::Label* addDialogText(engine::Node* board, const std::string& text, float size,
                                        engine::Color3B color, engine::Vec2 position);
    engine::Sprite* header() const;
    void addPanelButton(const char* normal, const char* pressed, float x, int tag,
                        void (MyPageScene::*handler)(engine::Ref*));
    // Removes what the last panel build added, so each build starts afresh.
    void clearPanel();
    // Adds a panel piece to the header at z 2.
    void addPanelPiece(engine::Node* piece, int tag = engine::kNoTag);
    void buildSetupNotice();
    void startCount();
    // The count's mode and count decided again from the clock, as the panel build decides them,
    // for when the clock moved without the count seeing it (away in the background, a suspend,
    // the device clock set): the running count would go on in the mode of before. Nothing
    // happens unless clocked in.
    void decideCountAgain();
    // Each frame: a wall clock that moved more than a minute beyond the monotonic clock since
    // the last frame jumped, and the count is decided again.
    void noticeClockJump();
    // Replaces the count label by an empty one in `font` at the count's place.
    void makeCountLabel(const char* font);
    void dialogMenuHide();
    // The clock-out picker's answer: the offered time and its overtime.
    void applyPickedTime(int hour, int minute);
    void buildClockoutResult();
    // The menu bar's touches on again when no dialog is open, no celebration runs and no talk is
    // under way.
    void giveMenuBarBack();
    // Writes `pointBone` to the header and the store.
    void storePoints();
    actors::WeatherType backWeatherKind() const;
    actors::WeatherType frontWeatherKind() const;
    // The look of the dog on screen, or the wardrobe's when there is none.
    actors::CharaType currentLook() const;
    // The touch area's handler: true when the touch lands on the dog.
    bool charaTouched(engine::Vec2 location);
    void showPawButton();
    // Back from the background: the paw button's timer stood still meanwhile, so it reckons
    // again from the end of the last talk; not when the server was found unreachable.
    void pawButtonAfterBackground();
    // Shows a loaded script's first line.
    void startTalk(std::vector<TalkConfig> lines);
    void endTalk();
    // A talk is running or waiting for its script; the menu bar stays off meanwhile.
    bool talkBusy() const { return talkIndex != 0 || talkLoading_; }
    bool talkLoading_ = false;
    // Numbers the script requests, so only the latest one's reply can start a talk.
    int talkSerial_ = 0;

    engine::Size visibleSize;
    int isRecord = 0;
    int animType = 1;
    int animTypeSave = 1;
    bool dayFlag = true;
    int nowMinutes = 0;
    int endMinutes = 0;
    int diffMinutes = 0;
    engine::Label* countLabel = nullptr;
    int todayYear = 0, todayMonth = 0, todayDay = 0, now_hh = 0, now_mm = 0;
    int yesterdayYear = 0, yesterdayMonth = 0, yesterdayDay = 0, yesterdayHour = 0,
        yesterdayMinute = 0;
    engine::WeakRef<engine::Label> dialogLabel1, dialogLabel2, dialogLabel3;
    bool locationFlag = true;
    bool isDialog = false;
    app::MenuLayer* menuLayer = nullptr;
    engine::WeakRef<engine::Menu> dialogMenu;
    int clockoutHH = 0, clockoutMM = 0;
    engine::WeakRef<engine::Label> clockoutTimeLabel, overtimeLabel;
    int overtimeMinutes = 0;
    // Failed location fixes of this scene.
    LocationRetry retry_;
    std::string tweetText;
    // The clock-out tweet: one post until the host answers.
    bridges::PostGate postGate_;
    // The talk in progress: the index of the next line (0: none) and the script's lines.
    int talkIndex = 0;
    std::vector<TalkConfig> _tarlConfigs;
    int pointBone = 0;
    int addPoint = 0;
    // Celebrations still running; the menu bar stays off until the last one ends.
    int awardsRunning_ = 0;
    // The configuration's talk links, filled only by this instance's own request.
    std::vector<TalkLinkUrl> _talkLinkUrl;
    // Where the walking dog stood when it was last touched.
    float posX = 0, posY = 0;
    // 1 while the paw button accepts a tap.
    int talkButtonReady = 0;
    // A reachability check of the paw button failed: the button stays hidden until My Page is
    // built again, a return from the background included.
    bool pawButtonOffline_ = false;
    // The wall and monotonic clocks at the last frame.
    double lastWall_ = 0;
    double lastMonotonic_ = 0;
    // Today's rare draw, read when the scene is made.
    RareDraw rare_ = RareDraw::today();
};

}  // namespace mypage
