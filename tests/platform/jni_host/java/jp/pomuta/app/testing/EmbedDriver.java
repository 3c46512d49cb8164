package jp.pomuta.app.testing;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicInteger;
import jp.pomuta.app.AppActivity;
import jp.pomuta.app.Host;
import jp.pomuta.app.NativeEngine;
import jp.pomuta.app.RecordingHost;

/**
 * Runs the app from libpomuta.so as jp.pomuta.app.Main does, and at given frames hands it
 * input, lifecycle events and host answers from Java threads other than the engine's, as a
 * device's UI thread does. Usage: EmbedDriver PLAN [create=W:H:DENSITY:FOLDER] POMUTA-ARGUMENTS...,
 * where the frame, density and data folder are create()'s (zeros and nothing without), and PLAN is
 * FRAME:ACTION[,FRAME:ACTION...] ("-" for none) and ACTION one of pause, resume, back, destroy,
 * tap@X@Y (a touch that begins, moves 4 pixels and ends there, in frame pixels),
 * picker@H@M (the time picker's answer, given to the recording host).
 *
 * <p>At its frame each action is given by a fresh thread, which the engine thread waits for:
 * the native called right there must be refused, and what it posts must run on the engine
 * thread in that same frame. Exits with the app's status, or 1 when an action went otherwise.
 */
public final class EmbedDriver {
    private static final List<String> problems = new ArrayList<>();
    private static final AtomicInteger ran = new AtomicInteger();
    private static volatile Thread engine;
    private static volatile int status;
    private static volatile long frames;

    private EmbedDriver() {}

    public static void main(String[] args) throws InterruptedException {
        System.loadLibrary("pomuta");
        Map<Long, List<String>> plan = new HashMap<>();
        for (String step : args[0].equals("-") ? new String[0] : args[0].split(",")) {
            String[] parts = step.split(":", 2);
            plan.computeIfAbsent(Long.parseLong(parts[0]), k -> new ArrayList<>()).add(parts[1]);
        }
        // create=WIDTH:HEIGHT:DENSITY:FOLDER first: what create() is given besides the options.
        int first = 1;
        String[] made = {"0", "0", "0", ""};
        if (args.length > 1 && args[1].startsWith("create=")) {
            made = args[1].substring("create=".length()).split(":", 4);
            first = 2;
        }
        String[] options = new String[args.length - first];
        System.arraycopy(args, first, options, 0, options.length);
        NativeEngine.setFrameListener(frame -> {
            frames = frame;
            for (String action : plan.getOrDefault(frame, List.of())) {
                System.out.println("EmbedDriver: frame " + frame + ": " + action);
                Thread giver = new Thread(() -> give(action), "ui-" + action);
                giver.start();
                try {
                    giver.join();
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
        });
        NativeEngine.create(Integer.parseInt(made[0]), Integer.parseInt(made[1]),
                Float.parseFloat(made[2]), made[3], options);
        engine = new Thread(null, () -> status = NativeEngine.run(), "pomuta-engine", 64L << 20);
        engine.start();
        engine.join();
        int planned = plan.values().stream().mapToInt(List::size).sum();
        if (ran.get() != planned) {
            problems.add(ran.get() + " of " + planned + " actions ran");
        }
        synchronized (problems) {
            for (String problem : problems) {
                System.out.println("EmbedDriver: " + problem);
            }
        }
        System.out.println("EmbedDriver: " + ran.get() + " actions ran on the engine thread, "
                + frames + " frames");
        System.exit(problems.isEmpty() ? status : 1);
    }

    private static void problem(String text) {
        synchronized (problems) {
            problems.add(text);
        }
    }

    // On the giving thread.
    private static void give(String action) {
        String[] parts = action.split("@");
        Runnable call = switch (parts[0]) {
            case "pause" -> NativeEngine::pause;
            case "resume" -> NativeEngine::resume;
            case "back" -> NativeEngine::backKey;
            case "destroy" -> NativeEngine::destroy;
            case "tap" -> {
                float x = Float.parseFloat(parts[1]);
                float y = Float.parseFloat(parts[2]);
                yield () -> {
                    NativeEngine.touchBegan(0, x, y);
                    NativeEngine.touchMoved(0, x + 4, y);
                    NativeEngine.touchEnded(0, x + 4, y);
                };
            }
            case "picker" -> null;
            default -> throw new IllegalArgumentException("no action " + action);
        };
        if (call == null) {
            // The host's answer is queued on the activity from here, and checked where it runs.
            AppActivity.current().queueEvent(() -> onEngine(action));
            Host host = AppActivity.host();
            if (!(host instanceof RecordingHost recorder)
                    || !recorder.answerPicker(Integer.parseInt(parts[1]),
                            Integer.parseInt(parts[2]))) {
                problem(action + ": no picker was waiting");
            }
            return;
        }
        try {
            call.run();
            problem(action + " ran on " + Thread.currentThread().getName());
        } catch (IllegalStateException refused) {
            // The natives run only on the engine thread.
        }
        NativeEngine.post(() -> {
            if (onEngine(action)) {
                call.run();
            }
        });
    }

    private static boolean onEngine(String action) {
        if (Thread.currentThread() != engine) {
            problem(action + " arrived on " + Thread.currentThread().getName());
            return false;
        }
        ran.incrementAndGet();
        return true;
    }
}
