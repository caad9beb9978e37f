package studio.dodgeball.game;

import android.content.pm.PackageInfo;
import android.content.pm.PackageManager;
import android.content.res.AssetManager;
import android.os.Bundle;
import android.util.Log;

import org.libsdl.app.SDLActivity;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

/**
 * SDL2's activity running the game. The game reads its assets (models, shaders, fonts) as files by path, so the
 * packaged assets are copied to the app's internal storage once per installed version before SDL starts; the native
 * side finds them under SDL_AndroidGetInternalStoragePath()/assets.
 */
public class DodgeballActivity extends SDLActivity {
    private static final String TAG = "Dodgeball";
    private static final String[] ASSET_FOLDERS = {"Characters", "Fonts", "Shaders"};

    @Override
    protected String[] getLibraries() {
        return new String[] {"c++_shared", "SDL2", "dodgeball"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        try {
            extractAssets();
        } catch (IOException e) {
            // The game reports the missing file itself (a missing model or font stops its set-up with a message).
            Log.w(TAG, "Assets could not be prepared: " + e.getMessage());
        }
        super.onCreate(savedInstanceState);
    }

    private void extractAssets() throws IOException {
        File root = new File(getFilesDir(), "assets");
        File stamp = new File(root, ".version");
        String version = installedVersion();
        if (stamp.isFile() && version.equals(readAll(stamp))) return;
        AssetManager assets = getAssets();
        for (String folder : ASSET_FOLDERS) copyTree(assets, folder, new File(root, folder));
        try (OutputStream out = new FileOutputStream(stamp)) {
            out.write(version.getBytes("UTF-8"));
        }
    }

    private String installedVersion() {
        try {
            PackageInfo info = getPackageManager().getPackageInfo(getPackageName(), 0);
            return info.versionCode + ":" + info.lastUpdateTime;
        } catch (PackageManager.NameNotFoundException e) {
            return "unknown";
        }
    }

    private static void copyTree(AssetManager assets, String path, File target) throws IOException {
        String[] children = assets.list(path);
        if (children != null && children.length > 0) {
            if (!target.isDirectory() && !target.mkdirs()) throw new IOException("cannot create " + target);
            for (String child : children) copyTree(assets, path + "/" + child, new File(target, child));
            return;
        }
        File temp = new File(target.getPath() + ".part");
        try (InputStream in = assets.open(path); OutputStream out = new FileOutputStream(temp)) {
            byte[] buffer = new byte[64 * 1024];
            for (int n; (n = in.read(buffer)) > 0; ) out.write(buffer, 0, n);
        }
        if (!temp.renameTo(target)) throw new IOException("cannot write " + target);
    }

    private static String readAll(File file) {
        try (InputStream in = new java.io.FileInputStream(file)) {
            byte[] bytes = new byte[(int) file.length()];
            int read = in.read(bytes);
            return new String(bytes, 0, Math.max(read, 0), "UTF-8");
        } catch (IOException e) {
            return "";
        }
    }
}
