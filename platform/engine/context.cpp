#include "engine/context.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"
#include "engine/bitmap_font.h"
#include "engine/capture.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/files.h"
#include "engine/fonts.h"
#include "engine/http_client.h"
#include "engine/image_info.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/message_box.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/store.h"

namespace engine {
namespace {
std::atomic<Context*> currentContext{nullptr};
// Set once the process's default context has been destroyed at exit.
std::atomic<bool> processDefaultEnded{false};

[[noreturn]] void fatal(const char* what, const char* name) {
    std::fprintf(stderr, "engine: %s (%s)\n", what, name);
    std::abort();
}

template <class T>
T& alive(const std::unique_ptr<T>& service, const char* name) {
    if (!service)
        fatal("a service was used after its context destroyed it", name);
    return *service;
}
}  // namespace

// The order of the members is the order of creation; ~Context destroys them in the reverse
// order, after the scenes, the queued work and the parts are gone:
// - the log, the main queue and the autorelease pool come first and go last: every other
//   service logs, the HTTP workers post to the queue from their own threads until they are
//   joined, and anything may autorelease;
// - the clock, the random source and the file lookup are used by everything above them;
// - the message box is made before the store, so the store's last flush (in its destructor,
//   which may log and report a failure) still finds the log and the box;
// - the fonts outlive the picture caches and the renderer that hold layouts and surfaces
//   drawn with them;
// - the director and the HTTP client come last and go first among the services: the scenes
//   the director holds, and the callbacks the client holds, use everything below them.
struct Context::Services {
    std::unique_ptr<Log> log;
    std::unique_ptr<MainQueue> mainQueue;
    std::unique_ptr<AutoreleasePool> autoreleasePool;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Random> random;
    std::unique_ptr<Files> files;
    std::unique_ptr<MessageBox> messageBox;
    std::unique_ptr<Store> store;
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<ImageInfo> imageInfo;
    std::unique_ptr<BitmapFontCache> bitmapFonts;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Capture> capture;
    std::unique_ptr<EventDispatcher> events;
    std::unique_ptr<AudioEngine> audio;
    std::unique_ptr<Director> director;
    std::unique_ptr<HttpClient> http;
};

struct Context::Parts {
    struct Part {
        std::type_index key;
        void* object;
        void (*destroy)(void*);
    };
    std::mutex mutex;
    std::vector<Part> made;  // oldest first
    std::unordered_map<std::type_index, void*> byType;
    // From the start of their destruction on, no part is made again.
    bool closed = false;
};

Context::Context() : services_(std::make_unique<Services>()), parts_(std::make_unique<Parts>()) {
    // Current from the start, so that a service made here finds the ones made before it.
    previous_ = currentContext.exchange(this);
    auto& s = *services_;
    s.log.reset(new Log);
    s.mainQueue.reset(new MainQueue);
    s.autoreleasePool.reset(new AutoreleasePool);
    s.clock.reset(new Clock);
    s.random.reset(new Random);
    s.files.reset(new Files);
    s.messageBox.reset(new MessageBox);
    s.store.reset(new Store);
    s.fonts.reset(new Fonts);
    s.imageInfo.reset(new ImageInfo);
    s.bitmapFonts.reset(new BitmapFontCache);
    s.renderer.reset(new Renderer);
    s.capture.reset(new Capture);
    s.events.reset(new EventDispatcher);
    s.audio.reset(new AudioEngine);
    s.director.reset(new Director);
    s.http.reset(new HttpClient);
}

Context::Context(ProcessDefault) : Context() {
    processDefault_ = true;
}

Context::~Context() {
    auto& s = *services_;
    endScenes();
    destroyParts();
    settle();
    s.http.reset();
    s.director.reset();
    s.audio.reset();
    s.events.reset();
    s.capture.reset();
    s.renderer.reset();
    s.bitmapFonts.reset();
    s.imageInfo.reset();
    s.fonts.reset();
    s.store.reset();
    s.messageBox.reset();
    s.files.reset();
    s.random.reset();
    s.clock.reset();
    s.autoreleasePool.reset();
    s.mainQueue.reset();
    s.log.reset();

    // Only now, with all of this context gone, does the previous one come back.
    Context* self = this;
    if (!currentContext.compare_exchange_strong(self, previous_))
        fatal("contexts must end newest first", "a context ended while a newer one was current");
    if (processDefault_)
        processDefaultEnded = true;
}

Context& Context::current() {
    if (Context* context = currentContext.load(std::memory_order_acquire))
        return *context;
    return processDefault();
}

Context* Context::currentIfAny() {
    return currentContext.load(std::memory_order_acquire);
}

Context& Context::processDefault() {
    static Context context{ProcessDefault{}};
    if (!processDefaultEnded)
        return context;
    // Something used the engine after the default context ended at exit (a static destroyed
    // after it): it gets one of its own that stays to the end of the process.
    static Context* late = new Context;
    return *late;
}

void Context::endScenes() {
    auto& s = *services_;
    // Transfers in flight are aborted and the workers joined while the log and the main queue
    // they write to still exist; the callbacks not yet run (which may own nodes) are dropped
    // here, while everything their captures touch is alive.
    s.http->shutdown();
    // The scenes go while every service their nodes' destructors use (audio, events, the
    // renderer's caches, the store, the log, the parts) still exists.
    s.director->reset();
    settle();
}

// Work queued for the main thread and objects waiting for the pool may own nodes whose
// destructors queue or autorelease more: both are emptied until nothing is left.
void Context::settle() {
    auto& s = *services_;
    while (s.mainQueue->pending() > 0 || s.autoreleasePool->size() > 0) {
        s.mainQueue->clear();
        s.autoreleasePool->drain();
    }
}

void Context::destroyParts() {
    std::vector<Parts::Part> made;
    {
        std::lock_guard lock(parts_->mutex);
        parts_->closed = true;
        made.swap(parts_->made);
    }
    // Newest first: a part may use the parts made before it, never the ones made after it.
    // Each stays findable until its own destructor has run.
    while (!made.empty()) {
        const Parts::Part part = made.back();
        made.pop_back();
        part.destroy(part.object);
        std::lock_guard lock(parts_->mutex);
        parts_->byType.erase(part.key);
    }
}

void* Context::findPart(std::type_index key) {
    std::lock_guard lock(parts_->mutex);
    const auto it = parts_->byType.find(key);
    return it == parts_->byType.end() ? nullptr : it->second;
}

void* Context::addPart(std::type_index key, void* object, void (*destroy)(void*),
                       const char* name) {
    std::unique_lock lock(parts_->mutex);
    if (parts_->closed) {
        lock.unlock();
        destroy(object);
        fatal("a part was made again while its context was being destroyed", name);
    }
    if (const auto it = parts_->byType.find(key); it != parts_->byType.end()) {
        lock.unlock();
        destroy(object);
        return findPart(key);
    }
    parts_->made.push_back({key, object, destroy});
    parts_->byType.emplace(key, object);
    return object;
}

size_t Context::partCount() const {
    std::lock_guard lock(parts_->mutex);
    return parts_->byType.size();
}

Log& Context::log() {
    return alive(services_->log, "Log");
}
MainQueue& Context::mainQueue() {
    return alive(services_->mainQueue, "MainQueue");
}
AutoreleasePool& Context::autoreleasePool() {
    return alive(services_->autoreleasePool, "AutoreleasePool");
}
Clock& Context::clock() {
    return alive(services_->clock, "Clock");
}
Random& Context::random() {
    return alive(services_->random, "Random");
}
Files& Context::files() {
    return alive(services_->files, "Files");
}
MessageBox& Context::messageBox() {
    return alive(services_->messageBox, "MessageBox");
}
Store& Context::store() {
    return alive(services_->store, "Store");
}
Fonts& Context::fonts() {
    return alive(services_->fonts, "Fonts");
}
ImageInfo& Context::imageInfo() {
    return alive(services_->imageInfo, "ImageInfo");
}
BitmapFontCache& Context::bitmapFonts() {
    return alive(services_->bitmapFonts, "BitmapFontCache");
}
Renderer& Context::renderer() {
    return alive(services_->renderer, "Renderer");
}
Capture& Context::capture() {
    return alive(services_->capture, "Capture");
}
EventDispatcher& Context::events() {
    return alive(services_->events, "EventDispatcher");
}
AudioEngine& Context::audio() {
    return alive(services_->audio, "AudioEngine");
}
Director& Context::director() {
    return alive(services_->director, "Director");
}
HttpClient& Context::http() {
    return alive(services_->http, "HttpClient");
}

}  // namespace engine
