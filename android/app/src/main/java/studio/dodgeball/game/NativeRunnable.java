package studio.dodgeball.game;

/**
 * An action the game posted to the UI thread (Activity.runOnUiThread): the native side owns the action behind
 * the handle and frees it when it has run.
 */
final class NativeRunnable implements Runnable {
    private final long handle;

    NativeRunnable(long handle) {
        this.handle = handle;
    }

    @Override
    public void run() {
        nativeRun(handle);
    }

    private static native void nativeRun(long handle);
}
