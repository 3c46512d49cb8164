package jp.pomuta.app;

import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.List;

/**
 * The host activity as the native side sees it: the static methods it calls, each handed to the
 * host that is plugged in, and the natives through which answers come back. The natives are
 * bound by the native side with RegisterNatives when it creates the VM, or found by their JNI
 * names in libpomuta.so when Java loaded it (jp.pomuta.app.Main).
 *
 * <p>Answers reach the natives only on the engine thread: whatever thread produces one queues it
 * with {@link #queueEvent(Runnable)}, and the engine thread runs the queue once per frame with
 * {@link #drainEvents()}.
 */
public final class AppActivity {
    private static final AppActivity current = new AppActivity();
    private static volatile Host host = new RecordingHost(current);
    // The native side's record of calls is made from the calls it makes, so it has to know
    // whether they still reach the host it watches; a swap writes that into memory it reads,
    // rather than having it ask on every call. One byte: 1 while the watched host is plugged in.
    private static Host watched;
    private static ByteBuffer watchedIsPlugged;

    private final Object eventLock = new Object();
    private List<Runnable> events = new ArrayList<>();

    private AppActivity() {}

    /** The one activity of the process, the object every native receives. */
    public static AppActivity current() {
        return current;
    }

    public static Host host() {
        return host;
    }

    public static synchronized void setHost(Host newHost) {
        if (newHost == null) {
            throw new IllegalArgumentException("the activity needs a host");
        }
        host = newHost;
        tellWatcher();
    }

    /**
     * From then on, {@code flag}'s first byte is 1 while {@code recorder} is the host calls go to
     * and 0 while another is; null for both stops the watch.
     */
    public static synchronized void watchHost(Host recorder, ByteBuffer flag) {
        watched = recorder;
        watchedIsPlugged = flag;
        tellWatcher();
    }

    private static void tellWatcher() {
        if (watchedIsPlugged != null) {
            watchedIsPlugged.put(0, (byte) (host == watched ? 1 : 0));
        }
    }

    /** Any thread: runs {@code event} on the engine thread at its next drain. */
    public void queueEvent(Runnable event) {
        synchronized (eventLock) {
            events.add(event);
        }
    }

    /**
     * Engine thread, once per frame: runs the events queued before this call, oldest first.
     * Events they queue wait for the next drain, so an answer never arrives inside the call that
     * asked for it. Returns how many ran.
     */
    public int drainEvents() {
        List<Runnable> due;
        synchronized (eventLock) {
            due = events;
            events = new ArrayList<>();
        }
        for (Runnable event : due) {
            event.run();
        }
        return due.size();
    }

    /** Drops every queued event without running it. */
    public void clearEvents() {
        synchronized (eventLock) {
            events = new ArrayList<>();
        }
    }

    // --- called by the native side

    public static void getPicker(int pickerId, int hour, int minute) {
        host.getPicker(pickerId, hour, minute);
    }

    public static void deleteTimePicker() {
        host.deleteTimePicker();
    }

    public static void getLocation() {
        host.getLocation();
    }

    public static void alarmSetting(int recorded, int dayMask, int startHour, int startMinute,
            int endHour, int endMinute, int flag) {
        host.alarmSetting(recorded, dayMask, startHour, startMinute, endHour, endMinute, flag);
    }

    public static void alarmCanceling() {
        host.alarmCanceling();
    }

    public static void tweet(String text, String imagePath, String link) {
        host.tweet(text, imagePath, link);
    }

    public static void tweet2(String text, String imageName) {
        host.tweet2(text, imageName);
    }

    public static void getDensity() {
        host.getDensity();
    }

    public static void webView(String url) {
        host.webView(url);
    }

    public static void linkView(String url) {
        host.linkView(url);
    }

    public static void setup() {
        host.setup();
    }

    public static void sendScreen(String name) {
        host.sendScreen(name);
    }

    public static void sendEvent(String category, String action, String label, int value) {
        host.sendEvent(category, action, label, value);
    }

    // --- answers, implemented by the native side

    public native void onSuccessPicker(int hour, int minute);

    public native void onCancelPicker();

    public native void onSuccess(String latitude, String longitude);

    public native void onCancel();

    public native void onSuccessTwitter();

    public native void onFailTwitter();

    public native void onSuccessAuth();

    public native void onFailAuth();

    public native void onSuccessDensity(float density);

    public native void onFailDensity();
}
