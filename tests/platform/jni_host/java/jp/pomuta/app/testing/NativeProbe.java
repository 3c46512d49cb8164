package jp.pomuta.app.testing;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import jp.pomuta.app.AppActivity;

/**
 * Loads libpomuta.so as a Java host does and calls every native of the named classes once,
 * with zeros and nulls, so that the VM looks each up by its JNI name. Prints one line per
 * native, "found" or "missing" (UnsatisfiedLinkError), and exits 1 when any is missing.
 * NativeEngine's run goes first and create last: run refuses before create, and the others
 * refuse off the engine thread, so nothing of the app starts.
 */
public final class NativeProbe {
    private NativeProbe() {}

    public static void main(String[] args) throws ReflectiveOperationException {
        System.loadLibrary("pomuta");
        int missing = 0;
        int found = 0;
        for (String name : args) {
            Class<?> cls = Class.forName(name);
            List<Method> natives = new ArrayList<>();
            for (Method m : cls.getDeclaredMethods()) {
                if (Modifier.isNative(m.getModifiers())) {
                    natives.add(m);
                }
            }
            natives.sort(Comparator.comparingInt(NativeProbe::order).thenComparing(Method::getName));
            for (Method m : natives) {
                Object receiver = Modifier.isStatic(m.getModifiers()) ? null : AppActivity.current();
                Object[] values = Arrays.stream(m.getParameterTypes())
                                          .map(NativeProbe::zero)
                                          .toArray();
                Throwable thrown = null;
                try {
                    m.setAccessible(true);
                    m.invoke(receiver, values);
                } catch (InvocationTargetException e) {
                    thrown = e.getCause();
                }
                String label = cls.getSimpleName() + "." + m.getName();
                if (thrown instanceof UnsatisfiedLinkError) {
                    ++missing;
                    System.out.println("missing: " + label + ": " + thrown);
                } else {
                    ++found;
                    System.out.println("found: " + label);
                }
            }
        }
        System.out.println(found + " found, " + missing + " missing");
        System.exit(missing == 0 && found > 0 ? 0 : 1);
    }

    private static int order(Method m) {
        return m.getName().equals("run") ? 0 : m.getName().equals("create") ? 2 : 1;
    }

    private static Object zero(Class<?> type) {
        if (type == int.class) {
            return 0;
        }
        if (type == float.class) {
            return 0f;
        }
        if (type == boolean.class) {
            return false;
        }
        return null;
    }
}
