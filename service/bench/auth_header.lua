-- Adds the session token to every request wrk sends.
wrk.headers["Authorization"] = os.getenv("SONVERA_TOKEN")
wrk.headers["Content-Type"] = "application/json"
