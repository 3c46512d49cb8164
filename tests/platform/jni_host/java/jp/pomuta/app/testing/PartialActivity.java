package jp.pomuta.app.testing;

import java.util.ArrayList;
import java.util.List;

/** A host activity class that lacks getDensity and has getPicker with another signature. */
public final class PartialActivity {
    public static final List<String> calls = new ArrayList<>();

    private PartialActivity() {}

    public static void getPicker(int pickerId, int hour) {
        calls.add("getPicker " + pickerId + " " + hour);
    }

    public static void sendScreen(String name) {
        calls.add("sendScreen " + name);
    }

    public static String lastCall() {
        return calls.isEmpty() ? "(no call)" : calls.get(calls.size() - 1);
    }
}
