#include "services/http_connection.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "services/reply_compression.h"

namespace services {
namespace {
constexpr const char* kText = "text/plain; charset=utf-8";
// A chunk's size line is a few hex digits and perhaps an extension nobody here reads.
constexpr size_t kMaxChunkLine = 1024;
// The framing of a chunked body may cost some bytes beyond the body itself, not without end.
constexpr size_t kChunkOverhead = 4096;

char lowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerChar(a[i]) != lowerChar(b[i]))
            return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// nginx takes upper-case letters, '_' and '-' for a method and refuses anything else.
bool isMethod(std::string_view text) {
    if (text.empty())
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '_' || c == '-'; });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = lowerChar(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The path with its escapes decoded, then repeated slashes merged and "." and ".." resolved, as
// nginx does before choosing a location; false for a bad escape, a NUL, or a path that climbs
// above the root.
bool normalizedPath(std::string_view raw, std::string& out) {
    std::string decoded;
    decoded.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            decoded += raw[i];
            continue;
        }
        if (i + 2 >= raw.size())
            return false;
        const int high = hexValue(raw[i + 1]);
        const int low = hexValue(raw[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    std::vector<std::string_view> segments;
    std::string_view rest = decoded;
    bool endsAsFolder = false;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        endsAsFolder = slash != std::string_view::npos || segment == "." || segment == "..";
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (segments.empty())
                return false;
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    out.assign(1, '/');
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out += '/';
        out += segments[i];
    }
    if (endsAsFolder && !segments.empty())
        out += '/';
    return true;
}

// nginx refuses a Host that names no host or could name a path.
bool isHost(std::string_view host) {
    if (host.empty() || host.find("..") != std::string_view::npos)
        return false;
    return std::none_of(host.begin(), host.end(), [](char c) {
        return c == '/' || c == '\\' || c == ' ' || c == '\t' || isControl(c);
    });
}

// A decimal length: digits only, and not more than fit.
bool parseLength(std::string_view text, size_t& length) {
    if (text.empty() || text.size() > 18)
        return false;
    size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    length = value;
    return true;
}

bool hasToken(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (equalsIgnoringCase(trimmed(list.substr(0, comma)), token))
            return true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

const char* reason(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Server Error";
    }
}

// The line of `text` that starts at `from`, without its end ("\r\n" or a bare "\n"); npos for
// `end` while the line is not complete.
struct Line {
    std::string_view text;
    size_t next = std::string::npos;
};

Line lineAt(const std::string& text, size_t from) {
    const size_t newline = text.find('\n', from);
    if (newline == std::string::npos) {
        // A carriage return at the end may be the first half of a line end still on its way: a
        // line is measured the same however the network splits it.
        std::string_view rest = std::string_view(text).substr(from);
        if (!rest.empty() && rest.back() == '\r')
            rest.remove_suffix(1);
        return {rest, std::string::npos};
    }
    size_t end = newline;
    if (end > from && text[end - 1] == '\r')
        --end;
    return {std::string_view(text).substr(from, end - from), newline + 1};
}
}  // namespace

HttpConnection::HttpConnection(HttpLimits limits) : limits_(limits) {}

void HttpConnection::receive(std::string_view bytes) {
    if (!closing_)
        in_.append(bytes);
}

HttpConnection::Step HttpConnection::refuse(int status, const char* text) {
    closing_ = true;
    // A HEAD is answered without a body, even its refusal, as long as the method could be read.
    if (current_.method.empty()) {
        const std::string_view first = lineAt(in_, headStart_).text;
        const std::string_view method = first.substr(0, first.find(' '));
        if (isMethod(method) && method.size() < first.size())
            current_.method = std::string(method);
    }
    Step step;
    step.kind = Step::Kind::Refused;
    step.request = std::move(current_);
    step.request.keepAlive = false;
    step.refusal = Reply{status, kText, text, {}, "no-store"};
    current_ = {};
    in_.clear();
    return step;
}

HttpConnection::Step HttpConnection::next() {
    if (closing_)
        return {};
    while (!headDone_) {
        const Line line = lineAt(in_, scanned_);
        const size_t length = line.text.size();
        const bool tooLong =
            lines_ == 0 ? length > limits_.requestLine : length > limits_.headerLine;
        if (tooLong)
            return lines_ == 0 ? refuse(414, "request URI too long")
                               : refuse(400, "bad request: header too large");
        const size_t headSoFar =
            (line.next == std::string::npos ? in_.size() : line.next) - headStart_;
        if (headSoFar > limits_.headers)
            return refuse(400, "bad request: header too large");
        if (line.next == std::string::npos)
            return {};
        scanned_ = line.next;
        if (length == 0 && lines_ == 0) {
            // Empty lines before a request are allowed; they are dropped as they come.
            in_.erase(0, scanned_);
            scanned_ = headStart_ = 0;
            continue;
        }
        if (length == 0) {
            Step head = parseHead(scanned_);
            if (head.kind == Step::Kind::Refused)
                return head;
            break;
        }
        ++lines_;
    }
    return readBody();
}

HttpConnection::Step HttpConnection::parseHead(size_t headEnd) {
    std::vector<std::string_view> lines;
    for (size_t at = headStart_; at < headEnd;) {
        const Line line = lineAt(in_, at);
        if (!line.text.empty())
            lines.push_back(line.text);
        at = line.next;
    }
    // A carriage return anywhere but at the end of a line is no line end, and no text either.
    for (std::string_view line : lines)
        if (line.find('\r') != std::string_view::npos)
            return refuse(400, "bad request");

    // The method, the target and the version, apart by one blank or more, as nginx takes them.
    std::string_view requestLine = lines.front();
    std::string_view words[3];
    for (std::string_view& word : words) {
        while (!requestLine.empty() && requestLine.front() == ' ') requestLine.remove_prefix(1);
        word = requestLine.substr(0, requestLine.find(' '));
        requestLine.remove_prefix(word.size());
    }
    while (!requestLine.empty() && requestLine.front() == ' ') requestLine.remove_prefix(1);
    const std::string_view target = words[1];
    const std::string_view version = words[2];
    if (!isMethod(words[0]) || !requestLine.empty())
        return refuse(400, "bad request");
    current_.method = std::string(words[0]);
    // nginx takes DEL and bytes beyond ASCII in a target, never another control character.
    if (target.empty() || std::any_of(target.begin(), target.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return refuse(400, "bad request");
    current_.target = std::string(target);
    // The absolute form names the host in the target: the path starts after it.
    std::string_view originForm = target;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (originForm.size() >= scheme.size() &&
            equalsIgnoringCase(originForm.substr(0, scheme.size()), scheme)) {
            originForm.remove_prefix(scheme.size());
            const size_t slash = originForm.find('/');
            if (slash == 0 || !isHost(originForm.substr(0, slash)))
                return refuse(400, "bad request");
            originForm = slash == std::string_view::npos ? "/" : originForm.substr(slash);
        }
    }
    if (originForm.front() != '/')
        return refuse(400, "bad request");

    if (version.size() < 8 || version.substr(0, 5) != "HTTP/")
        return refuse(400, "bad request");
    const std::string_view number = version.substr(5);
    const size_t dot = number.find('.');
    const std::string_view majorText = number.substr(0, dot);
    const std::string_view minorText =
        dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
    size_t major = 0;
    size_t minor = 0;
    if (majorText.size() > 3 || minorText.size() > 3 || !parseLength(majorText, major) ||
        !parseLength(minorText, minor))
        return refuse(400, "bad request");
    if (major > 1)
        return refuse(505, "HTTP version not supported");
    if (major == 0)
        return refuse(400, "bad request");
    const bool http11 = minor >= 1;

    // A fragment is the client's own; it ends the path as the query does.
    const size_t question = originForm.find('?');
    if (question != std::string_view::npos)
        current_.query = std::string(originForm.substr(question + 1));
    if (!normalizedPath(originForm.substr(0, originForm.find_first_of("?#")), current_.path))
        return refuse(400, "bad request");

    int hosts = 0;
    int lengths = 0;
    int encodings = 0;
    std::string_view length;
    std::string_view encoding;
    bool closeAsked = false;
    bool keepAliveAsked = false;
    // nginx reads the first Accept-Encoding line and ignores any further one.
    std::optional<std::string_view> acceptEncoding;
    expectContinue_ = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // A folded line continues the one before it; RFC 9112 lets a server refuse it, and
        // nginx does.
        if (line.front() == ' ' || line.front() == '\t')
            return refuse(400, "bad request");
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return refuse(400, "bad request");
        const std::string_view name = line.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(), isTokenChar))
            return refuse(400, "bad request");
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (std::any_of(value.begin(), value.end(),
                        [](char c) { return c != '\t' && isControl(c); }))
            return refuse(400, "bad request");
        if (equalsIgnoringCase(name, "host")) {
            ++hosts;
            if (!isHost(value))
                return refuse(400, "bad request");
        } else if (equalsIgnoringCase(name, "content-length")) {
            ++lengths;
            length = value;
        } else if (equalsIgnoringCase(name, "transfer-encoding")) {
            ++encodings;
            encoding = value;
        } else if (equalsIgnoringCase(name, "connection")) {
            closeAsked = closeAsked || hasToken(value, "close");
            keepAliveAsked = keepAliveAsked || hasToken(value, "keep-alive");
        } else if (equalsIgnoringCase(name, "expect")) {
            expectContinue_ = equalsIgnoringCase(value, "100-continue");
        } else if (equalsIgnoringCase(name, "accept-encoding") && !acceptEncoding) {
            acceptEncoding = value;
        }
    }

    // In nginx's order, so that a request with several faults gets the same refusal from both.
    if (hosts > 1 || (http11 && hosts == 0) || lengths > 1 || encodings > 1)
        return refuse(400, "bad request");
    contentLength_ = 0;
    if (lengths == 1 && !parseLength(length, contentLength_))
        return refuse(400, "bad request");
    chunked_ = false;
    if (encodings == 1) {
        // A length beside an encoding is the shape of a smuggled request: whichever one a server
        // believes, the one in front of it may have believed the other.
        if (!http11 || lengths == 1)
            return refuse(400, "bad request");
        if (!equalsIgnoringCase(encoding, "chunked"))
            return refuse(501, "unsupported transfer encoding");
        chunked_ = true;
    }
    if (contentLength_ > limits_.body)
        return refuse(413, "request body too large");

    current_.keepAlive = http11 ? !closeAsked : keepAliveAsked && !closeAsked;
    current_.acceptsGzip = http11 && acceptEncoding && acceptsGzip(*acceptEncoding);
    expectContinue_ = expectContinue_ && http11;
    continueSent_ = false;
    headDone_ = true;
    bodyStart_ = chunkAt_ = headEnd;
    inTrailer_ = false;
    trailerBytes_ = 0;
    body_.clear();
    return {};
}

HttpConnection::Step HttpConnection::readBody() {
    size_t end = 0;
    bool complete = false;
    if (!chunked_) {
        if (in_.size() - bodyStart_ >= contentLength_) {
            body_ = in_.substr(bodyStart_, contentLength_);
            end = bodyStart_ + contentLength_;
            complete = true;
        }
    } else {
        // Each chunk is taken once it is all here, so a body that comes a byte at a time is not
        // read over and over.
        while (!inTrailer_) {
            if (chunkAt_ - bodyStart_ > limits_.body + kChunkOverhead)
                return refuse(413, "request body too large");
            const Line sizeLine = lineAt(in_, chunkAt_);
            if (sizeLine.text.size() > kMaxChunkLine)
                return refuse(400, "bad request");
            if (sizeLine.next == std::string::npos)
                break;
            const std::string_view text = sizeLine.text;
            size_t digits = 0;
            size_t size = 0;
            while (digits < text.size() && hexValue(text[digits]) >= 0) {
                size = size * 16 + static_cast<size_t>(hexValue(text[digits]));
                if (size > limits_.body)
                    return refuse(413, "request body too large");
                ++digits;
            }
            const std::string_view extension = trimmed(text.substr(digits));
            if (digits == 0 || (!extension.empty() && extension.front() != ';') ||
                std::any_of(text.begin(), text.end(),
                            [](char c) { return c != '\t' && isControl(c); }))
                return refuse(400, "bad request");
            if (size == 0) {
                inTrailer_ = true;
                chunkAt_ = sizeLine.next;
                break;
            }
            if (body_.size() + size > limits_.body)
                return refuse(413, "request body too large");
            const size_t after = sizeLine.next + size;
            if (in_.size() <= after || (in_[after] == '\r' && in_.size() <= after + 1))
                break;
            size_t next = 0;
            if (in_[after] == '\r' && in_[after + 1] == '\n') {
                next = after + 2;
            } else if (in_[after] == '\n') {
                next = after + 1;
            } else {
                return refuse(400, "bad request");
            }
            body_.append(in_, sizeLine.next, size);
            chunkAt_ = next;
        }
        // The trailer fields, up to an empty line; none of them means anything here.
        while (inTrailer_) {
            const Line field = lineAt(in_, chunkAt_);
            if (field.text.size() > limits_.headerLine ||
                trailerBytes_ + field.text.size() > limits_.headers)
                return refuse(400, "bad request: header too large");
            if (field.next == std::string::npos)
                break;
            if (field.text.find('\r') != std::string_view::npos)
                return refuse(400, "bad request");
            trailerBytes_ += field.text.size();
            chunkAt_ = field.next;
            if (field.text.empty()) {
                end = chunkAt_;
                complete = true;
                break;
            }
        }
    }
    if (!complete) {
        if (expectContinue_ && !continueSent_) {
            out_ += "HTTP/1.1 100 Continue\r\n\r\n";
            continueSent_ = true;
        }
        return {};
    }

    in_.erase(0, end);
    headDone_ = false;
    scanned_ = headStart_ = lines_ = 0;
    Step step;
    step.kind = Step::Kind::Request;
    step.request = std::move(current_);
    step.request.body = std::move(body_);
    current_ = {};
    body_.clear();
    return step;
}

void HttpConnection::reply(const HttpRequest& request, const Reply& reply) {
    if (!request.keepAlive)
        closing_ = true;
    const bool varies =
        compressible(request.method, reply.status, reply.contentType, reply.body.size());
    std::optional<std::string> compressed;
    if (varies && request.acceptsGzip)
        compressed = gzipped(reply.body);
    const std::string& body = compressed ? *compressed : reply.body;
    out_ += "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    out_ += "Content-Type: " + reply.contentType + "\r\n";
    out_ += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (compressed)
        out_ += "Content-Encoding: gzip\r\n";
    if (varies)
        out_ += "Vary: Accept-Encoding\r\n";
    if (!reply.allow.empty())
        out_ += "Allow: " + reply.allow + "\r\n";
    if (!reply.cacheControl.empty())
        out_ += "Cache-Control: " + reply.cacheControl + "\r\n";
    if (closing_)
        out_ += "Connection: close\r\n";
    out_ += "\r\n";
    if (request.method != "HEAD")
        out_ += body;
}

std::string answerConnection(std::string_view bytes,
                             const std::function<Reply(const Incoming&)>& handle, size_t piece) {
    if (piece == 0)
        piece = std::string_view::npos;
    HttpConnection connection;
    size_t at = 0;
    do {
        const size_t count = std::min(piece, bytes.size() - at);
        connection.receive(bytes.substr(at, count));
        at += count;
        while (!connection.closing()) {
            HttpConnection::Step step = connection.next();
            if (step.kind == HttpConnection::Step::Kind::NeedMore)
                break;
            if (step.kind == HttpConnection::Step::Kind::Refused) {
                connection.reply(step.request, step.refusal);
                break;
            }
            connection.reply(step.request, handle(toIncoming(step.request)));
        }
    } while (at < bytes.size() && !connection.closing());
    return connection.output();
}

Incoming toIncoming(const HttpRequest& request) {
    Incoming in;
    in.method = request.method;
    in.path = request.path;
    // The raw query and body are read here as form text, whatever content type a client names,
    // so one rule decides what is well formed.
    if (!request.query.empty())
        in.fieldsReadable = in.fields.addForm(request.query);
    if (request.method == "POST" && !request.body.empty())
        in.fieldsReadable = in.fields.addForm(request.body) && in.fieldsReadable;
    return in;
}

}  // namespace services
