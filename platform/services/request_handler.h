#pragma once

#include <cstdint>
#include <string>

#include "services/content_folder.h"
#include "services/request_fields.h"
#include "services/switches.h"

namespace services {

// One request as the services see it, free of the HTTP library.
struct Incoming {
    std::string method;
    std::string path;
    RequestFields fields;        // the query's and the form body's parameters
    bool fieldsReadable = true;  // false when the query or body is not well-formed
};

struct Reply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::string allow;  // the methods a 405 names
    // As nginx sends it (deploy/nginx/pomuta.js): errors and the date are never kept by a cache,
    // the talk count may be for a while.
    std::string cacheControl;
};

// Answers the paths of the content server and the weather service from a content folder, with
// the switches applied. Parameters are checked before anything is read: a malformed or
// out-of-range one answers 400, content that is not there 404.
class RequestHandler {
  public:
    RequestHandler(const ContentFolder& content, const Switches& switches)
        : content_(content), switches_(switches) {}

    // `now` is the reply's wall-clock instant in epoch seconds.
    Reply handle(const Incoming& request, std::int64_t now) const;

  private:
    Reply date(std::int64_t now) const;
    Reply config() const;
    Reply talkCount(const Incoming& request) const;
    Reply talkSelect(const Incoming& request) const;
    Reply talkSelectSecond(const Incoming& request) const;
    Reply weather(const Incoming& request, std::int64_t now) const;

    const ContentFolder& content_;
    const Switches& switches_;
};

}  // namespace services
