package jp.pomuta.app.testing;

import jp.pomuta.app.AppActivity;
import jp.pomuta.app.Host;
import jp.pomuta.app.RecordingHost;

/** What the JNI tests look at from the Java side. */
public final class JniTestSupport {
    private static Host saved;
    private static CountingHost counting;

    private JniTestSupport() {}

    private static RecordingHost recorder() {
        return (RecordingHost) AppActivity.host();
    }

    /**
     * The last call the recording host received as Java saw it: each argument with its runtime
     * class and, for strings, every UTF-16 unit outside printable ASCII as a backslash-u escape.
     */
    public static String describeLastCall() {
        RecordingHost host = recorder();
        int n = host.callCount();
        if (n == 0) {
            return "(no call)";
        }
        StringBuilder out = new StringBuilder(host.callMethod(n - 1)).append('(');
        Object[] args = host.callArgs(n - 1);
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) {
                out.append(", ");
            }
            Object arg = args[i];
            out.append(arg == null ? "null" : arg.getClass().getSimpleName()).append(' ');
            if (arg instanceof String) {
                out.append('"').append(escape((String) arg)).append('"');
            } else {
                out.append(arg);
            }
        }
        return out.append(')').toString();
    }

    public static String escape(String text) {
        StringBuilder out = new StringBuilder();
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c >= 0x20 && c < 0x7F && c != '\\') {
                out.append(c);
            } else {
                out.append(String.format("\\u%04X", (int) c));
            }
        }
        return out.toString();
    }

    /** Answers the oldest pending picker from a Java thread of its own; its name is returned. */
    public static String answerPickerFromAnotherThread(int hour, int minute)
            throws InterruptedException {
        RecordingHost host = recorder();
        Thread thread = new Thread(() -> host.answerPicker(hour, minute), "pomuta-test-answerer");
        thread.start();
        thread.join();
        return thread.getName();
    }

    /** Puts a host in place that only counts, so that many calls keep nothing. */
    public static void useCountingHost() {
        saved = AppActivity.host();
        counting = new CountingHost();
        AppActivity.setHost(counting);
    }

    public static long countedCalls() {
        return counting == null ? 0 : counting.calls;
    }

    public static void restoreHost() {
        if (saved != null) {
            AppActivity.setHost(saved);
        }
        saved = null;
    }

    /** Heap in use after a collection. */
    public static long usedHeap() {
        Runtime runtime = Runtime.getRuntime();
        for (int i = 0; i < 3; ++i) {
            System.gc();
        }
        return runtime.totalMemory() - runtime.freeMemory();
    }

    private static final class CountingHost implements Host {
        long calls;

        @Override
        public void getPicker(int pickerId, int hour, int minute) {
            ++calls;
        }

        @Override
        public void deleteTimePicker() {
            ++calls;
        }

        @Override
        public void getLocation() {
            ++calls;
        }

        @Override
        public void alarmSetting(int recorded, int dayMask, int startHour, int startMinute,
                int endHour, int endMinute, int flag) {
            ++calls;
        }

        @Override
        public void alarmCanceling() {
            ++calls;
        }

        @Override
        public void tweet(String text, String imagePath, String link) {
            ++calls;
        }

        @Override
        public void tweet2(String text, String imageName) {
            ++calls;
        }

        @Override
        public void getDensity() {
            ++calls;
        }

        @Override
        public void webView(String url) {
            ++calls;
        }

        @Override
        public void linkView(String url) {
            ++calls;
        }

        @Override
        public void setup() {
            ++calls;
        }

        @Override
        public void sendScreen(String name) {
            ++calls;
        }

        @Override
        public void sendEvent(String category, String action, String label, int value) {
            ++calls;
        }
    }
}
