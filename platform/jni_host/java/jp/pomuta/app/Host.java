package jp.pomuta.app;

/**
 * What the activity hands each of its static calls to. A device build puts the platform's
 * services behind it; the desktop puts a {@link RecordingHost}. Every method returns at once:
 * answers come later through the activity's natives, queued with
 * {@link AppActivity#queueEvent(Runnable)} so that they reach the native side on the engine
 * thread.
 */
public interface Host {
    void getPicker(int pickerId, int hour, int minute);

    void deleteTimePicker();

    void getLocation();

    void alarmSetting(int recorded, int dayMask, int startHour, int startMinute, int endHour,
            int endMinute, int flag);

    void alarmCanceling();

    void tweet(String text, String imagePath, String link);

    void tweet2(String text, String imageName);

    void getDensity();

    void webView(String url);

    void linkView(String url);

    void setup();

    void sendScreen(String name);

    void sendEvent(String category, String action, String label, int value);
}
