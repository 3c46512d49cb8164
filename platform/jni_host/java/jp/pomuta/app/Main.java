package jp.pomuta.app;

/**
 * {@code pomuta} as a Java process: loads libpomuta.so, creates the engine with pomuta's
 * command line, runs it on an engine thread of its own and exits with its status. SIGTERM and
 * SIGINT reach the app through the VM's shutdown: the hook asks the engine to end, waits for its
 * thread (the store flushed, the threads stopped) and exits with the app's status.
 */
public final class Main {
    // The app's own stack needs, on a thread Java makes.
    private static final long ENGINE_STACK_BYTES = 64L << 20;

    // 1 until run() returns: a run that threw ended nothing the way it should.
    private static volatile int status = 1;
    private static volatile boolean finished;

    private Main() {}

    public static void main(String[] args) throws InterruptedException {
        try {
            System.loadLibrary("pomuta");
        } catch (UnsatisfiedLinkError e) {
            System.err.println("pomuta: the native part cannot be loaded: " + e.getMessage());
            System.exit(2);
        }
        NativeEngine.create(0, 0, 0f, "", args);
        Thread engine = new Thread(null, () -> {
            status = NativeEngine.run();
            finished = true;
        }, "pomuta-engine", ENGINE_STACK_BYTES);
        Runtime.getRuntime().addShutdownHook(new Thread(() -> endWith(engine), "pomuta-shutdown"));
        engine.start();
        engine.join();
        System.exit(status);
    }

    // The VM's shutdown while the app runs (a signal): the app ends as on a window close.
    private static void endWith(Thread engine) {
        if (finished || !engine.isAlive()) {
            return;
        }
        NativeEngine.requestEnd();
        boolean interrupted = false;
        while (engine.isAlive()) {
            try {
                engine.join();
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        if (interrupted) {
            Thread.currentThread().interrupt();
        }
        // The VM would exit by the signal; the app's status is what pomuta gives.
        Runtime.getRuntime().halt(status);
    }
}
