#pragma once
#include <functional>
#include <string>

namespace Dodgeball {

// The page's canvas as the game's screen: a WebGL2 context on it, its backing store kept at the CSS size times
// the device pixel ratio (capped, so a DPR-3 phone does not shade nine pixels per point, and no bigger than the
// picture the game draws), and the safe area from the CSS env(safe-area-inset-*) values. Call Refresh once per
// frame before drawing.
class WebCanvas {
public:
    // Above this ratio the backing store is scaled down and the browser stretches it; the HUD stays sharp enough
    // and the fill rate stays within a phone's budget.
    static constexpr double MaxPixelRatio = 2.0;

    struct SafeArea {
        float Left = 0, Bottom = 0, Width = 0, Height = 0; // drawable pixels, origin bottom-left
    };

    // Selector of the canvas element, e.g. "#canvas". Throws std::runtime_error when WebGL2 is not available.
    explicit WebCanvas(std::string selector);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Reads the CSS size, pixel ratio and insets; resizes the backing store when they changed. True on a change.
    bool Refresh();
    // The size the game draws its picture at for a backing store of the given size: the backing store takes that
    // size, so the picture reaches the page without being scaled twice (the browser scales it to the page once).
    struct Size {
        int Width = 0, Height = 0;
    };
    using PictureSize = std::function<Size(int width, int height)>;
    // Refreshes at once. Without one the backing store keeps the capped CSS size.
    void SetPictureSize(PictureSize rule);
    void MakeCurrent() const;
    bool ContextLost() const;
    // After the browser restored a lost context: the same context, but every extension must be asked for again.
    void EnableExtensions() const;

    int Width() const { return width; } // drawable pixels
    int Height() const { return height; }
    double CssWidth() const { return cssWidth; }
    double CssHeight() const { return cssHeight; }
    double DevicePixelRatio() const { return devicePixelRatio; }
    // Drawable pixels per CSS pixel (the capped ratio, adjusted for rounding).
    double ScaleX() const { return cssWidth > 0 ? width / cssWidth : 1.0; }
    double ScaleY() const { return cssHeight > 0 ? height / cssHeight : 1.0; }
    const SafeArea& Safe() const { return safe; }
    const std::string& Selector() const { return selector; }

private:
    std::string selector;
    int context = 0;
    int width = 0, height = 0;
    double cssWidth = 0, cssHeight = 0, devicePixelRatio = 1;
    float insetTop = 0, insetRight = 0, insetBottom = 0, insetLeft = 0;
    SafeArea safe;
    PictureSize pictureSize;
};

} // namespace Dodgeball
