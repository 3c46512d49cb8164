#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace services {

// The one compression policy of both content servers; deploy/nginx/pomuta-http.conf sets nginx's
// gzip module to the same (gzip_types, gzip_min_length, gzip_http_version, gzip_vary).
//
// Only JSON is compressed: the text replies (the date, a count, the errors) are a few dozen bytes
// at most, which gzip's own framing would make longer. A JSON reply shorter than this gains less
// than the Content-Encoding and Vary lines cost, so it goes as it is.
constexpr size_t kGzipMinLength = 128;
// nginx's gzip_comp_level in deploy/nginx.
constexpr int kGzipLevel = 5;

// Whether a reply may be compressed at all: a JSON body of at least kGzipMinLength bytes with
// status 200, 403 or 404 (the ones nginx compresses), to anything but a HEAD. Such a reply names
// Accept-Encoding in Vary whether or not this client asked, since the next one may.
bool compressible(std::string_view method, int status, std::string_view contentType,
                  size_t bodySize);

// Whether an Accept-Encoding value lets a reply be sent gzip-compressed, read as nginx reads it:
// a "gzip" at the start or after a comma or blank, with no weight or a non-zero one ("gzip;q=0"
// refuses it). Other codings, "x-gzip" and "*" do not count.
bool acceptsGzip(std::string_view acceptEncoding);

// `body` as a gzip stream; nullopt if zlib fails (the reply then goes uncompressed).
std::optional<std::string> gzipped(std::string_view body);

}  // namespace services
