-- wrk script of bench/content_server_load: the app's two talk requests, cycling through every
-- look and weather kind so that no single file is all that is read. Every reply is checked: a
-- status other than 200, or a body that is not one the content folder gives for that kind of
-- request (a document of it, or the count of one look and weather), counts as wrong.
--   wrk ... -s content_server_load.lua URL -- select|count MAX_REQUESTS_PER_THREAD CONTENT_DIR
local requests = {}
local valid = {}
local limit = 0
local answered = 0
local sent = 0
wrong = 0

local function read(path)
  local file = io.open(path, "rb")
  if not file then
    return nil
  end
  local text = file:read("*a")
  file:close()
  return text
end

local threads = {}

function setup(thread)
  table.insert(threads, thread)
end

function init(args)
  local mode = args[1] or "select"
  limit = tonumber(args[2] or "0")
  local content = args[3] or "."
  local form = { ["Content-Type"] = "application/x-www-form-urlencoded" }
  for look = 1, 5 do
    for _, weather in ipairs({ 0, 1, 2, 3, 4, 5, 99 }) do
      local folder = content .. "/talk/" .. look .. "/" .. weather .. "/"
      if mode == "count" then
        table.insert(requests, wrk.format("GET", "/pomuta/talk/talk_max.php?chara_type=" .. look ..
          "&weather_type=" .. weather))
        local count = 0
        while read(folder .. (count + 1) .. ".json") do
          count = count + 1
        end
        valid[tostring(count)] = true
      else
        -- Every look and weather has at least two documents.
        for number = 1, 2 do
          table.insert(requests, wrk.format("POST", "/pomuta/talk/talk_file_select.php", form,
            "chara_type=" .. look .. "&weather_type=" .. weather .. "&number=" .. number))
          local document = read(folder .. number .. ".json")
          if document then
            valid[document] = true
          end
        end
      end
    end
  end
end

function request()
  sent = sent + 1
  return requests[(sent - 1) % #requests + 1]
end

-- Bounded in requests as well as in time.
function response(status, headers, body)
  answered = answered + 1
  -- wrk counts a status from 400 on as an error itself.
  if status < 400 and (status ~= 200 or not valid[body]) then
    wrong = wrong + 1
  end
  if limit > 0 and answered >= limit then
    wrk.thread:stop()
  end
end

function done(summary, latency, requests)
  local e = summary.errors
  local wrongs = 0
  for _, thread in ipairs(threads) do
    wrongs = wrongs + (tonumber(thread:get("wrong")) or 0)
  end
  io.write(string.format(
    "RESULT requests=%d duration_us=%d p50_us=%d p99_us=%d errors=%d connect=%d read=%d write=%d status=%d timeout=%d wrong=%d\n",
    summary.requests, summary.duration, latency:percentile(50), latency:percentile(99),
    e.connect + e.read + e.write + e.status + e.timeout + wrongs, e.connect, e.read, e.write,
    e.status, e.timeout, wrongs))
end
