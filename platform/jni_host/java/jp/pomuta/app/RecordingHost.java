package jp.pomuta.app;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;

/**
 * A host that keeps every call with its arguments exactly as Java received them (boxed, so the
 * types stay visible) and answers when told to: picker, location, post and density requests wait
 * in a queue per kind until a test, a script or a window answers the oldest. Location and
 * density can be answered automatically. Every answer is queued on the activity, so it reaches
 * the natives on the engine thread at its next drain, whichever thread gave it.
 */
public final class RecordingHost implements Host {
    /** Request kinds, numbered as the native side numbers them. */
    public static final int PICKER = 0;
    public static final int LOCATION = 1;
    public static final int POST = 2;
    public static final int DENSITY = 3;

    public static final String DEFAULT_LATITUDE = "35.681200";
    public static final String DEFAULT_LONGITUDE = "139.767100";
    public static final float DEFAULT_DENSITY = 2.0f;

    /** One call as received. */
    public static final class Call {
        public final String method;
        public final Object[] args;

        Call(String method, Object... args) {
            this.method = method;
            this.args = args;
        }
    }

    private final AppActivity activity;
    private final List<Call> calls = new ArrayList<>();
    private final List<ArrayDeque<Call>> pending = new ArrayList<>();
    private String autoLatitude = DEFAULT_LATITUDE;
    private String autoLongitude = DEFAULT_LONGITUDE;
    private Float autoDensity = DEFAULT_DENSITY;
    // Answers queued in an earlier session are dropped when they come due.
    private long session;

    public RecordingHost(AppActivity activity) {
        this.activity = activity;
        for (int kind = PICKER; kind <= DENSITY; ++kind) {
            pending.add(new ArrayDeque<>());
        }
    }

    // --- the record

    public synchronized int callCount() {
        return calls.size();
    }

    public synchronized String callMethod(int index) {
        return calls.get(index).method;
    }

    public synchronized Object[] callArgs(int index) {
        return calls.get(index).args.clone();
    }

    public synchronized void clearCalls() {
        calls.clear();
    }

    public synchronized int pendingCount(int kind) {
        return pending.get(kind).size();
    }

    /** The request the next answer of this kind goes to; null when none is pending. */
    public synchronized String pendingMethod(int kind) {
        Call call = pending.get(kind).peekFirst();
        return call == null ? null : call.method;
    }

    public synchronized Object[] pendingArgs(int kind) {
        Call call = pending.get(kind).peekFirst();
        return call == null ? null : call.args.clone();
    }

    // --- answers; each is false when no request of its kind is pending

    public synchronized boolean answerPicker(int hour, int minute) {
        return answer(PICKER, () -> activity.onSuccessPicker(hour, minute));
    }

    public synchronized boolean cancelPicker() {
        return answer(PICKER, activity::onCancelPicker);
    }

    public synchronized boolean answerLocation(String latitude, String longitude) {
        return answer(LOCATION, () -> activity.onSuccess(latitude, longitude));
    }

    public synchronized boolean cancelLocation() {
        return answer(LOCATION, activity::onCancel);
    }

    public synchronized boolean answerPost(boolean posted) {
        return answer(POST, posted ? activity::onSuccessTwitter : activity::onFailTwitter);
    }

    public synchronized boolean answerDensity(float density) {
        return answer(DENSITY, () -> activity.onSuccessDensity(density));
    }

    public synchronized boolean failDensity() {
        return answer(DENSITY, activity::onFailDensity);
    }

    /** The posting service's sign-in; it neither needs nor answers a pending post. */
    public synchronized void reportAuth(boolean signedIn) {
        deliver(signedIn ? activity::onSuccessAuth : activity::onFailAuth);
    }

    /** Null for either leaves later location requests pending. */
    public synchronized void setAutoLocation(String latitude, String longitude) {
        if (latitude == null || longitude == null) {
            autoLatitude = null;
            autoLongitude = null;
        } else {
            autoLatitude = latitude;
            autoLongitude = longitude;
        }
    }

    /** Null leaves later density requests pending. */
    public synchronized void setAutoDensity(Float density) {
        autoDensity = density;
    }

    /**
     * A new process on the same data: calls, pending requests and undelivered answers are
     * forgotten; automatic answers carry on.
     */
    public synchronized void startSession() {
        ++session;
        calls.clear();
        for (ArrayDeque<Call> queue : pending) {
            queue.clear();
        }
        activity.clearEvents();
    }

    // --- Host

    @Override
    public synchronized void getPicker(int pickerId, int hour, int minute) {
        pending.get(PICKER).addLast(record("getPicker", pickerId, hour, minute));
    }

    /** Closing the picker means no answer will come for it. */
    @Override
    public synchronized void deleteTimePicker() {
        record("deleteTimePicker");
        pending.get(PICKER).clear();
    }

    @Override
    public synchronized void getLocation() {
        Call call = record("getLocation");
        if (autoLatitude == null) {
            pending.get(LOCATION).addLast(call);
            return;
        }
        String latitude = autoLatitude;
        String longitude = autoLongitude;
        deliver(() -> activity.onSuccess(latitude, longitude));
    }

    @Override
    public synchronized void alarmSetting(int recorded, int dayMask, int startHour,
            int startMinute, int endHour, int endMinute, int flag) {
        record("alarmSetting", recorded, dayMask, startHour, startMinute, endHour, endMinute,
                flag);
    }

    @Override
    public synchronized void alarmCanceling() {
        record("alarmCanceling");
    }

    @Override
    public synchronized void tweet(String text, String imagePath, String link) {
        pending.get(POST).addLast(record("tweet", text, imagePath, link));
    }

    @Override
    public synchronized void tweet2(String text, String imageName) {
        pending.get(POST).addLast(record("tweet2", text, imageName));
    }

    @Override
    public synchronized void getDensity() {
        Call call = record("getDensity");
        if (autoDensity == null) {
            pending.get(DENSITY).addLast(call);
            return;
        }
        float density = autoDensity;
        deliver(() -> activity.onSuccessDensity(density));
    }

    @Override
    public synchronized void webView(String url) {
        record("webView", url);
    }

    @Override
    public synchronized void linkView(String url) {
        record("linkView", url);
    }

    @Override
    public synchronized void setup() {
        record("setup");
    }

    @Override
    public synchronized void sendScreen(String name) {
        record("sendScreen", name);
    }

    @Override
    public synchronized void sendEvent(String category, String action, String label,
            int value) {
        record("sendEvent", category, action, label, value);
    }

    // --- inner working

    private Call record(String method, Object... args) {
        Call call = new Call(method, args);
        calls.add(call);
        return call;
    }

    private boolean answer(int kind, Runnable callback) {
        if (pending.get(kind).pollFirst() == null) {
            return false;
        }
        deliver(callback);
        return true;
    }

    private void deliver(Runnable callback) {
        final long queuedIn = session;
        activity.queueEvent(() -> {
            if (isSession(queuedIn)) {
                callback.run();
            }
        });
    }

    private synchronized boolean isSession(long queuedIn) {
        return queuedIn == session;
    }
}
