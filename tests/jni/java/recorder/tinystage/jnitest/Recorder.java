package tinystage.jnitest;

import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * The Java side of the JNI host bridge test: on the VM's class path, shared by every variant of
 * the host activity, which records each call it receives here.
 */
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static Thread lastCaller;

    private Recorder() {}

    public static synchronized void record(String method) {
        calls.add(method);
        lastCaller = Thread.currentThread();
    }

    /** The calls received since the last take, in order, separated by commas. */
    public static synchronized String take() {
        final String out = String.join(",", calls);
        calls.clear();
        return out;
    }

    /** Whether the thread of the last call is still attached to the VM. */
    public static synchronized boolean lastCallerAlive() {
        return lastCaller != null && lastCaller.isAlive();
    }

    /**
     * A loader of its own over one folder of classes, as an application's class loader is: the
     * system class loader, all that a native thread's FindClass searches, does not see them.
     */
    public static ClassLoader loaderFor(String folder) throws MalformedURLException {
        return new URLClassLoader(new URL[] {Paths.get(folder).toUri().toURL()});
    }
}
