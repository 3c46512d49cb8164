package jp.pomuta.bench;

/**
 * host_channel_bench in a process that Java owns, as pomuta-java runs the app: the VM is
 * {@code java}'s, the native part comes in by System.loadLibrary (its JNI_OnLoad keeps the VM),
 * and the benchmarks run on a thread created here, their host calls reaching the Java host as
 * the app's do. Exits with the benchmarks' status.
 */
public final class HostChannelBench {
    // The app's own stack needs, as jp.pomuta.app.Main gives its engine thread.
    private static final long BENCH_STACK_BYTES = 64L << 20;

    private static volatile int status = 1;

    private HostChannelBench() {}

    // Google Benchmark's arguments; 0 when every benchmark ran and every call reached the host.
    private static native int run(String[] args);

    public static void main(String[] args) throws InterruptedException {
        try {
            System.loadLibrary("host_channel_bench_java");
        } catch (UnsatisfiedLinkError e) {
            System.err.println("host_channel_java_bench: the native part cannot be loaded: "
                    + e.getMessage());
            System.exit(2);
        }
        Thread bench = new Thread(null, () -> status = run(args), "pomuta-bench",
                BENCH_STACK_BYTES);
        bench.start();
        bench.join();
        System.exit(status);
    }
}
