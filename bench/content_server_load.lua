-- wrk script of bench/content_server_load: the app's two talk requests, cycling through every
-- look and weather kind so that no single file is all that is read.
--   wrk ... -s content_server_load.lua URL -- select|count MAX_REQUESTS_PER_THREAD
local requests = {}
local limit = 0
local sent = 0
local answered = 0

function init(args)
  local mode = args[1] or "select"
  limit = tonumber(args[2] or "0")
  local form = { ["Content-Type"] = "application/x-www-form-urlencoded" }
  for look = 1, 5 do
    for _, weather in ipairs({ 0, 1, 2, 3, 4, 5, 99 }) do
      if mode == "count" then
        table.insert(requests, wrk.format("GET", "/pomuta/talk/talk_max.php?chara_type=" .. look ..
          "&weather_type=" .. weather))
      else
        -- Every look and weather has at least two documents.
        for number = 1, 2 do
          table.insert(requests, wrk.format("POST", "/pomuta/talk/talk_file_select.php", form,
            "chara_type=" .. look .. "&weather_type=" .. weather .. "&number=" .. number))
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
  if limit > 0 and answered >= limit then
    wrk.thread:stop()
  end
end

function done(summary, latency, requests)
  local e = summary.errors
  io.write(string.format(
    "RESULT requests=%d duration_us=%d p50_us=%d p99_us=%d errors=%d connect=%d read=%d write=%d status=%d timeout=%d\n",
    summary.requests, summary.duration, latency:percentile(50), latency:percentile(99),
    e.connect + e.read + e.write + e.status + e.timeout, e.connect, e.read, e.write, e.status,
    e.timeout))
end
