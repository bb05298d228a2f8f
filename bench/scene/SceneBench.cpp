// Rendering cost of a wallpaper-sized scene: a full render against showing an unchanged scene
// again, and the frames in between (one node changed, a few nodes animating).

#include "platform/scene/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/ShapeNode.h"
#include "platform/scene/SpriteNode.h"
#include "platform/scene/Texture.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace orvane::platform::scene;

namespace {

// Draws one crowded scene, 4,000 sprites and 1,600 shapes, into a 1920 by 1080 cairo image and
// times the frames. Every case builds its own Fixture, which fills the scene from a Sequence with
// a fixed start, and its own Target to draw into. The full render makes a new Renderer in each
// iteration. The other cases go through rerender, which keeps one Renderer and one image for all
// frames and takes the change between frames as a callable.
constexpr int width = 1920, height = 1080;

// A fixed pseudo-random sequence, so every run draws the same picture.
struct Sequence {
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    // The unsigned product and sum wrap modulo 2^64, which is well defined. The shift leaves the
    // top 53 bits, as many as a double holds exactly, so the quotient is at least 0 and always
    // below 1.
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    }
    double between(double lo, double hi) { return lo + (hi - lo) * next(); }
};

std::vector<TexturePtr> makeTextures() {
    std::vector<TexturePtr> textures;
    for (int i = 0; i < 8; ++i) {
        textures.push_back(Texture::fromDrawing(64, 96, [i](cairo_t* cr) {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 96);
            cairo_pattern_add_color_stop_rgba(g, 0, 0.2 + 0.08 * i, 0.6, 0.3, 1);
            cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.3, 0.1 + 0.05 * i, 1);
            cairo_set_source(cr, g);
            // The circle spans y from 8 to 64 and the bar below starts at 60, so the two overlap
            // by 4 pixels and leave no gap. cairo_fill clears the path, so the rectangle starts a
            // new one.
            cairo_arc(cr, 32, 36, 28, 0, 6.2832);
            cairo_fill(cr);
            cairo_rectangle(cr, 28, 60, 8, 36);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }));
    }
    return textures;
}

struct Fixture {
    std::shared_ptr<Scene> scene = Scene::make({width, height});
    std::vector<SpriteNodePtr> sprites;
    Sequence random;

    Fixture() {
        scene->setBackgroundColor({0.1, 0.12, 0.1, 1});
        auto textures = makeTextures();
        for (int i = 0; i < 4000; ++i) {
            // x is drawn before y because each declarator is complete before the next begins.
            // Adding, dropping or reordering draws changes everything placed after them, the
            // shapes included, and makes timings incomparable with earlier runs.
            double x = random.next(), y = random.next();
            auto sprite = SpriteNode::make(textures[size_t(i) % textures.size()], {0, 0});
            double w = random.between(16, 56);
            // The factor 1.5 keeps the proportions of the 64 by 96 textures.
            sprite->setSize({w, w * 1.5});
            sprite->setAnchorPoint({0.5, 1.0 / 6});
            sprite->setPosition({x * width, y * height});
            // Sprites get depths from 30 to 32 and the shapes below from 18 to 20, so the two
            // groups never interleave; within a group the depth follows the position.
            sprite->setZPosition(30 + x + (1 - y));
            if (i % 3 == 0) {
                sprite->setColor({0.9, 0.7, 0.4, 1});
                sprite->setColorBlendFactor(0.1);
            }
            if (i % 50 == 0) sprite->setBlendMode(BlendMode::add);
            if (i % 7 == 0) sprite->setXScale(-1);
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
        for (int i = 0; i < 1600; ++i) {
            double x = random.next(), y = random.next();
            double w = random.between(10, 60);
            std::shared_ptr<ShapeNode> shape;
            if (i % 2 == 0) {
                shape = ShapeNode::ellipse({w, w * 0.4});
            } else {
                // A diamond around the origin, twice as wide as high: w = 40 gives the corners (0,
                // 10), (20, 0), (0, -10) and (-20, 0).
                shape = ShapeNode::make(Path::polygon({{0, w / 4}, {w / 2, 0}, {0, -w / 4}, {-w / 2, 0}}));
                shape->setLineJoin(LineJoin::round);
            }
            shape->setPosition({x * width, y * height});
            shape->setZPosition(18 + x + (1 - y));
            shape->setFillColor({0.3, 0.5, 0.2, 0.4});
            shape->setStrokeColor({0.9, 0.9, 0.8, 0.6});
            shape->setLineWidth(1.5);
            scene->addChild(shape);
        }
    }
};

struct Target {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    ~Target() { cairo_surface_destroy(surface); }
};

void BM_FullRender(benchmark::State& state) {
    Fixture fixture;
    Target target;
    for (auto _ : state) {
        // Made inside the loop so that nothing a renderer keeps from one frame reaches the next;
        // its construction and destruction are timed too.
        Renderer renderer;
        renderer.render(*fixture.scene, target.surface);
        benchmark::DoNotOptimize(target.surface);
    }
}
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond);

// Renders once, then each iteration applies `change` (for the frame at time t) and renders again.
template <class Change>
void rerender(benchmark::State& state, Fixture& fixture, Change change) {
    Target target;
    Renderer renderer;
    // Outside the timed loop, so the first full drawing is not counted.
    renderer.render(*fixture.scene, target.surface);
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 30;
        change(t);
        renderer.render(*fixture.scene, target.surface);
        benchmark::DoNotOptimize(target.surface);
    }
}

void BM_RerenderUnchanged(benchmark::State& state) {
    Fixture fixture;
    rerender(state, fixture, [](double) {});
}
BENCHMARK(BM_RerenderUnchanged)->Unit(benchmark::kMillisecond);

// One sprite moves per frame: only the pixels it covered and covers are drawn again.
void BM_RerenderOneSpriteMoved(benchmark::State& state) {
    Fixture fixture;
    // The sign flips after each frame, so the sprite steps one unit right and then back, and stays
    // in place however many iterations run.
    double dx = 1;
    rerender(state, fixture, [&](double) {
        auto& sprite = fixture.sprites[1234];
        sprite->setPosition(sprite->position() + Point{dx, 0});
        dx = -dx;
    });
}
BENCHMARK(BM_RerenderOneSpriteMoved)->Unit(benchmark::kMillisecond);

// Five sprites fading at once, as during an effect at 30 frames per second.
void BM_RerenderFiveAnimating(benchmark::State& state) {
    Fixture fixture;
    fixture.scene->update(0);
    // Takes the sprites 0, 700, 1400, 2100 and 2800. At 1/30 second a frame, a fade of a million
    // seconds lasts 30 million frames, so it is still running in every frame measured.
    for (int i = 0; i < 5; ++i) fixture.sprites[size_t(i) * 700]->run(Action::fadeOut(1e6));
    fixture.scene->update(0);
    rerender(state, fixture, [&](double t) { fixture.scene->update(t); });
}
BENCHMARK(BM_RerenderFiveAnimating)->Unit(benchmark::kMillisecond);

} // namespace
