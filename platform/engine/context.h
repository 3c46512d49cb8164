#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace engine {

class AudioEngine;
class AutoreleasePool;
class BitmapFontCache;
class Capture;
class Clock;
class Director;
class EventDispatcher;
class Files;
class Fonts;
class HttpClient;
class ImageInfo;
class Log;
class MainQueue;
class MessageBox;
class Random;
class Renderer;
class Store;

// Everything one run of the engine has: its services, made together when the context is made
// and destroyed together, in the order context.cpp writes down, when it goes. `X::shared()`
// is the current context's X.
//
// The current context is one for the whole process, not one per thread: the HTTP workers log
// and post to the main queue of the context that started them. A context made while another is
// current becomes current, and gives the previous one back when it has been destroyed, so
// contexts nest and end newest first. With no context alive, current() makes the process's
// default one (kept until exit), so that a program that never makes a context still has an
// engine; the app and the test harness make their own.
//
// The layers above the engine keep their services in the context as parts: part<T>(make) is
// the context's T, made by `make` (which returns a std::unique_ptr<T>) on first use. Parts are
// destroyed newest first, once the scenes and the queued work are gone and before any engine
// service. Parts belong to the main thread.
class Context {
  public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static Context& current();
    // The live context, if any (without making the process's default one).
    static Context* currentIfAny();

    Log& log();
    MainQueue& mainQueue();
    AutoreleasePool& autoreleasePool();
    Clock& clock();
    Random& random();
    Files& files();
    MessageBox& messageBox();
    Store& store();
    Fonts& fonts();
    ImageInfo& imageInfo();
    BitmapFontCache& bitmapFonts();
    Renderer& renderer();
    Capture& capture();
    EventDispatcher& events();
    AudioEngine& audio();
    Director& director();
    HttpClient& http();

    template <class T, class Make>
    T& part(Make make) {
        const std::type_index key(typeid(T));
        if (void* found = findPart(key))
            return *static_cast<T*>(found);
        std::unique_ptr<T> made = make();
        return *static_cast<T*>(addPart(
            key, made.release(), [](void* p) { delete static_cast<T*>(p); }, typeid(T).name()));
    }
    // The part if it has been made (it is not made here).
    template <class T>
    T* partIfMade() {
        return static_cast<T*>(findPart(std::type_index(typeid(T))));
    }

    // The number of parts alive.
    size_t partCount() const;

    // The first step of the context's end, for a run of the app that ends while its context
    // stays (the end of a session, a relaunch): transfers in flight are stopped and their
    // callbacks dropped, the scenes go, and the queued work and the autorelease pool are emptied
    // until nothing is left. Every service stays and can be used again.
    void endScenes();

  private:
    struct Services;
    struct Parts;
    struct ProcessDefault {};
    explicit Context(ProcessDefault);
    static Context& processDefault();

    void* findPart(std::type_index key);
    // Keeps `object` (destroyed by `destroy`); when a part of that type has been made meanwhile,
    // `object` is destroyed and the earlier one is returned.
    void* addPart(std::type_index key, void* object, void (*destroy)(void*), const char* name);
    void settle();
    void destroyParts();

    std::unique_ptr<Services> services_;
    std::unique_ptr<Parts> parts_;
    Context* previous_ = nullptr;
    bool processDefault_ = false;
};

}  // namespace engine
