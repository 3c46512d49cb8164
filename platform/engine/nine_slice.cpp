// A nine-slice sprite: corners kept at their size, edges and centre stretched between them.
#include <cairo.h>

#include <algorithm>

#include "engine/renderer.h"
#include "engine/sprite.h"

namespace engine {

void Renderer::drawNineSlice(const Scale9Sprite& sprite) {
    if (!cr_ || !enterNodeSpace(sprite))
        return;
    const double alpha = sprite.opacity() / 255.0;
    const float W = sprite.contentSize().width, H = sprite.contentSize().height;
    const Picture* pic = picture(sprite.textureFile(), sprite.color());
    if (!pic) {
        drawPlaceholder({0, 0, W, H}, alpha);
        return;
    }
    // Cap insets are the centre rectangle in picture pixels from the top left.
    const float pw = static_cast<float>(pic->width), ph = static_cast<float>(pic->height);
    const Rect in = sprite.capInsets();
    const float left = std::clamp(in.minX(), 0.0f, pw);
    const float right = std::clamp(pw - in.maxX(), 0.0f, pw - left);
    const float top = std::clamp(in.minY(), 0.0f, ph);
    const float bottom = std::clamp(ph - in.maxY(), 0.0f, ph - top);
    // Corners keep their size unless the sprite is smaller than both together.
    float dl = left, dr = right, dt = top, db = bottom;
    if (dl + dr > W && dl + dr > 0) {
        const float f = W / (dl + dr);
        dl *= f;
        dr *= f;
    }
    if (dt + db > H && dt + db > 0) {
        const float f = H / (dt + db);
        dt *= f;
        db *= f;
    }
    const float srcX[3] = {0, left, pw - right}, srcW[3] = {left, pw - left - right, right};
    const float srcY[3] = {0, top, ph - bottom}, srcH[3] = {top, ph - top - bottom, bottom};
    const float dstX[3] = {0, dl, W - dr}, dstW[3] = {dl, W - dl - dr, dr};
    // Picture rows run top-down, node space bottom-up.
    const float dstY[3] = {H - dt, db, 0}, dstH[3] = {dt, H - dt - db, db};

    // Pieces meet on shared edges; without antialiasing they tile the seams exactly instead of
    // letting the background show through half-covered pixels.
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (srcW[col] > 0 && srcH[row] > 0)
                paint(*pic, {srcX[col], srcY[row], srcW[col], srcH[row]},
                      {dstX[col], dstY[row], dstW[col], dstH[row]}, alpha);
    cairo_restore(cr_);
}

}  // namespace engine
