package jp.pomuta.app.testing;

/** Natives that libpomuta.so does not export, for NativeProbe to find missing. */
public final class MissingNatives {
    private MissingNatives() {}

    public static native void notExported();
}
