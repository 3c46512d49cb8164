// The content server's five paths, answered from the content index (deploy/nginx/index-content),
// which nginx loads once at start as the global `content_index` (js_preload_object).
//
// The replies match pomuta-services byte for byte, error texts included, so one contract table
// tests both. What depends only on the content folder (which documents there are, their bytes and
// the talk counts) is worked out when the content is deployed, not on every request: a request
// reads no file and lists no folder, and content changed after that is served once it is deployed
// again (deploy/nginx/serve does it at every start). Text from a request is never part of a
// document's name: it is either looked up whole among the app's own requests, or read into the
// whole numbers that the checks below let through, which name the document.
//
//   talk/<look>/<weather>/<number>.json   look 1-5, weather 0-5 or 99
//   wanko/<number>.json                   the second talk source
//   config.json                           the configuration document
// nginx adds "; charset=utf-8" (charset_types); gzip_types matches the bare type.
const TEXT = 'text/plain';
const JSON_TYPE = 'application/json';
const MAX_DOCUMENT_NUMBER = 999;
const GENERIC_WEATHER = 99;
const MAX_WEATHER_KIND = 5;
const WEATHER_KIND_TEXT = 'weather_type must be given once, 0 to 5 or 99';

function reply(r, status, type, body, cache) {
    r.headersOut['Content-Type'] = type;
    if (cache)
        r.headersOut['Cache-Control'] = cache;
    r.return(status, body);
}

// Error replies change with the content or the request, so no cache keeps them.
function text(r, status, body) {
    reply(r, status, TEXT, body, status >= 400 ? 'no-store' : undefined);
}

function badRequest(r, why) {
    text(r, 400, 'bad request: ' + why);
}

function notFound(r, what) {
    text(r, 404, 'not found: ' + what);
}

function methodNotAllowed(r, allow) {
    r.headersOut['Allow'] = allow;
    text(r, 405, 'method not allowed');
}

function hexValue(c) {
    if (c >= 0x30 && c <= 0x39)
        return c - 0x30;
    if (c >= 0x61 && c <= 0x66)
        return c - 0x61 + 10;
    if (c >= 0x41 && c <= 0x46)
        return c - 0x41 + 10;
    return -1;
}

// The bytes of one percent-encoded part ('+' for a blank) as a string of byte values, or null
// for a bad escape. Bytes rather than UTF-8 text, so that no input can make decoding throw.
function percentDecode(bytes, start, end) {
    let out = '';
    for (let i = start; i < end; ++i) {
        const c = bytes[i];
        if (c === 0x2b) {
            out += ' ';
        } else if (c === 0x25) {
            if (i + 2 >= end)
                return null;
            const hi = hexValue(bytes[i + 1]);
            const lo = hexValue(bytes[i + 2]);
            if (hi < 0 || lo < 0)
                return null;
            out += String.fromCharCode(hi * 16 + lo);
            i += 2;
        } else {
            out += String.fromCharCode(c);
        }
    }
    return out;
}

// Appends the fields of "a=1&b=2" to `fields`; false, with nothing added, when a part is not
// well formed.
function addForm(fields, bytes) {
    const parsed = [];
    let start = 0;
    while (start <= bytes.length) {
        let end = bytes.indexOf(0x26, start);
        if (end < 0)
            end = bytes.length;
        if (end > start) {
            let eq = bytes.indexOf(0x3d, start);
            if (eq < 0 || eq > end)
                eq = end;
            const key = percentDecode(bytes, start, eq);
            const value = percentDecode(bytes, Math.min(eq + 1, end), end);
            if (key === null || value === null)
                return false;
            parsed.push([key, value]);
        }
        start = end + 1;
    }
    for (let i = 0; i < parsed.length; ++i) fields.push(parsed[i]);
    return true;
}

// The query's parameters and, for a POST, the form body's; `readable` is false when either is
// not well formed.
function requestFields(r) {
    const fields = [];
    let readable = true;
    const query = r.rawVariables.args;
    if (query !== undefined && query.length > 0)
        readable = addForm(fields, query);
    if (r.method === 'POST') {
        const body = r.requestBuffer;
        if (body !== undefined && body.length > 0)
            readable = addForm(fields, body) && readable;
    }
    return {fields: fields, readable: readable};
}

// The value of a key given exactly once: a repeated key leaves it open which one was meant.
function single(fields, key) {
    let found = null;
    for (let i = 0; i < fields.length; ++i) {
        if (fields[i][0] !== key)
            continue;
        if (found !== null)
            return null;
        found = fields[i][1];
    }
    return found;
}

// A decimal integer of digits only (no sign, blank or fraction) within [min, max].
function boundedInt(text, min, max) {
    if (text === null || text.length === 0 || text.length > 9)
        return null;
    for (let i = 0; i < text.length; ++i) {
        const c = text.charCodeAt(i);
        if (c < 0x30 || c > 0x39)
            return null;
    }
    const value = Number(text);
    return value >= min && value <= max ? value : null;
}

function intField(request, key, min, max) {
    return boundedInt(single(request.fields, key), min, max);
}

function rangeText(key, min, max) {
    return key + ' must be given once, a whole number from ' + min + ' to ' + max;
}

function weatherKindField(request) {
    const kind = intField(request, 'weather_type', 0, GENERIC_WEATHER);
    if (kind === null || (kind > MAX_WEATHER_KIND && kind !== GENERIC_WEATHER))
        return null;
    return kind;
}

// Written by index-content; another format would be misread, so it is refused.
const INDEX_FORMAT = 1;
const NO_INDEX_TEXT =
    'internal server error: no content index of this version; deploy the content again';

// The content index, or null after answering 500: nginx was started without one (a
// configuration that lacks js_preload_object) or with one from another version.
// `quiet` leaves the answer to the caller.
function contentIndex(r, quiet) {
    if (typeof content_index === 'undefined' || content_index === null ||
        content_index.format !== INDEX_FORMAT) {
        if (!quiet)
            text(r, 500, NO_INDEX_TEXT);
        return null;
    }
    return content_index;
}

// Serves the document `name` (relative to the content folder), or 404 when the deployed content
// has none: a folder, or anything that could block a read (a pipe), was never taken in.
function serveDocument(r, name, what) {
    const index = contentIndex(r);
    if (index === null)
        return;
    // Preloaded objects have no prototype, and names come from checked numbers or the index.
    const document = index.documents[name];
    if (document === undefined)
        return notFound(r, what);
    // Anything but UTF-8 text is kept as hex, so that its bytes are sent as they are.
    const body = typeof document === 'string' ? document : Buffer.from(document.hex, 'hex');
    reply(r, 200, JSON_TYPE, body);
}

function talkFolder(look, weather) {
    return 'talk/' + look + '/' + weather;
}

function date(r) {
    // "YYYY-MM-DD HH:MM:SS" in UTC. A cached date would report a server that is down as up.
    const now = new Date().toISOString();
    reply(r, 200, TEXT, now.slice(0, 10) + ' ' + now.slice(11, 19), 'no-store');
}

function config(r) {
    serveDocument(r, 'config.json', 'configuration document');
}

// The look and weather kind of a talk request, or null after answering 400 for the first that
// is bad.
function lookAndWeather(r, request) {
    const look = intField(request, 'chara_type', 1, 5);
    if (look === null) {
        badRequest(r, rangeText('chara_type', 1, 5));
        return null;
    }
    const weather = weatherKindField(request);
    if (weather === null) {
        badRequest(r, WEATHER_KIND_TEXT);
        return null;
    }
    return {look: look, weather: weather};
}

function talkCount(r, request) {
    const kind = lookAndWeather(r, request);
    if (kind === null)
        return;
    const look = kind.look, weather = kind.weather;
    const index = contentIndex(r);
    if (index === null)
        return;
    // Worked out at deploy: the numbers of one look and weather run from 1 to the first missing.
    const count = index.talk_counts[look + '/' + weather] || 0;
    if (count === 0)
        return notFound(r, 'no talk documents for this look and weather');
    // The count changes only when content is deployed; a shared cache may keep it a while.
    reply(r, 200, TEXT, String(count), 'public, max-age=300');
}

function talkSelect(r, request) {
    const kind = lookAndWeather(r, request);
    if (kind === null)
        return;
    const look = kind.look, weather = kind.weather;
    const number = intField(request, 'number', 1, MAX_DOCUMENT_NUMBER);
    if (number === null)
        return badRequest(r, rangeText('number', 1, MAX_DOCUMENT_NUMBER));
    serveDocument(r, talkFolder(look, weather) + '/' + number + '.json', 'talk document');
}

function talkSelectSecond(r, request) {
    const number = intField(request, 'number', 1, MAX_DOCUMENT_NUMBER);
    if (number === null)
        return badRequest(r, rangeText('number', 1, MAX_DOCUMENT_NUMBER));
    serveDocument(r, 'wanko/' + number + '.json', 'talk document');
}

const ROUTES = {
    '/pomuta/date.php': {methods: ['GET', 'HEAD'], answer: date, fields: false},
    '/pomuta/config_android_v106.php': {methods: ['POST'], answer: config, fields: false},
    '/pomuta/talk/talk_max.php':
        {methods: ['GET', 'HEAD'], answer: talkCount, fields: true, known: knownCount},
    '/pomuta/talk/talk_file_select.php':
        {methods: ['POST'], answer: talkSelect, fields: true, known: knownSelection},
    '/pomuta/talk/talk_file_select2.php':
        {methods: ['POST'], answer: talkSelectSecond, fields: true},
};

// The app's own talk requests, worded as it words them, are looked up whole in the index: the
// reply is the one the checks below would come to (a request worded otherwise, or one the index
// has no reply for, takes the long way), for a fraction of what reading the fields costs.
function knownCount(r) {
    const index = contentIndex(r, true);
    const count = index === null ? undefined : index.count_queries[r.variables.args];
    if (typeof count !== 'number')
        return false;
    reply(r, 200, TEXT, String(count), 'public, max-age=300');
    return true;
}

function knownSelection(r) {
    const index = contentIndex(r, true);
    if (index === null || r.variables.args)
        return false;
    const name = index.select_forms[r.requestText];
    if (typeof name !== 'string')
        return false;
    serveDocument(r, name, 'talk document');
    return true;
}

function handle(r) {
    const route = ROUTES.hasOwnProperty(r.uri) ? ROUTES[r.uri] : undefined;
    if (route === undefined)
        return notFound(r, 'no such path');
    if (route.methods.indexOf(r.method) < 0)
        return methodNotAllowed(r, route.methods.join(', '));
    if (route.known !== undefined && route.known(r))
        return;
    if (!route.fields)
        return route.answer(r);
    const request = requestFields(r);
    if (!request.readable)
        return badRequest(r, 'malformed parameters');
    route.answer(r, request);
}

export default {handle: handle};
