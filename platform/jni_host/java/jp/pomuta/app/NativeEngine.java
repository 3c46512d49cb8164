package jp.pomuta.app;

import java.util.ArrayList;
import java.util.List;
import java.util.function.LongConsumer;

/**
 * The app in libpomuta.so as its Java host drives it. The natives are found by their JNI names
 * once the library is loaded ({@code System.loadLibrary("pomuta")}).
 *
 * <p>Threads: {@link #create} on any thread, once; {@link #run} on the thread that then is the
 * engine thread, which it keeps until the app ends. Input and lifecycle ({@link #touchBegan},
 * {@link #touchMoved}, {@link #touchEnded}, {@link #backKey}, {@link #pause}, {@link #resume},
 * {@link #destroy}) run the app on the calling thread, so any thread hands them to the engine
 * thread with {@link #post}; called elsewhere they throw IllegalStateException. The loop in
 * {@code run} runs what was posted once a frame, in the background too, where the frame loop
 * itself is stopped (that is how {@code resume} gets through). {@link #requestEnd} alone may be
 * called from any thread. The host's answers go through {@link AppActivity#queueEvent}.
 */
public final class NativeEngine {
    private static final Object lock = new Object();
    private static List<Runnable> posted = new ArrayList<>();
    private static volatile LongConsumer frameListener;
    private static long frames;

    private NativeEngine() {}

    /** Any thread: runs {@code event} on the engine thread at the start of its next frame. */
    public static void post(Runnable event) {
        synchronized (lock) {
            posted.add(event);
        }
    }

    /**
     * Called on the engine thread with the frame's number (from 1) at the start of every frame,
     * before what was posted runs; what it posts runs in the same frame. Null for none.
     */
    public static void setFrameListener(LongConsumer listener) {
        frameListener = listener;
    }

    // Called by the loop in run(), once a frame.
    private static void runPosted() {
        ++frames;
        LongConsumer listener = frameListener;
        if (listener != null) {
            listener.accept(frames);
        }
        List<Runnable> due;
        synchronized (lock) {
            due = posted;
            posted = new ArrayList<>();
        }
        for (Runnable event : due) {
            event.run();
        }
    }

    /**
     * Makes the engine: the frame in pixels and the screen's density (0 for what the options
     * or the defaults say), the data folder (empty for the options' or the user's), and the
     * options, pomuta's command line.
     */
    public static native void create(
            int width, int height, float density, String dataFolder, String[] options);

    /** Runs the app to its end on the calling thread, the engine thread; its exit status. */
    public static native int run();

    /** A touch by pointer {@code id} at a point of the frame in pixels, from its top left. */
    public static native void touchBegan(int id, float x, float y);

    public static native void touchMoved(int id, float x, float y);

    public static native void touchEnded(int id, float x, float y);

    public static native void backKey();

    /** The app goes to the background. */
    public static native void pause();

    /** The app comes back to the foreground. */
    public static native void resume();

    /** The activity ends: the store is written now and the loop ends before its next frame. */
    public static native void destroy();

    /** Any thread: asks the app to end the orderly way, between two frames. */
    public static native void requestEnd();
}
