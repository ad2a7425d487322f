-- Adds the session token to every request wrk sends, and the list's ETag
-- when SONVERA_ETAG is set (the answer is then 304 Not Modified).
wrk.headers["Authorization"] = os.getenv("SONVERA_TOKEN")
wrk.headers["Content-Type"] = "application/json"
local etag = os.getenv("SONVERA_ETAG")
if etag and etag ~= "" then
  wrk.headers["If-None-Match"] = etag
end
