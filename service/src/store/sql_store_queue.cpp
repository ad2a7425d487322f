// What instances sharing one database coordinate through it: the job queue
// with its leases, upload claims and shared settings.
#include "store/sql_store.hpp"

namespace sonvera::store {

namespace {

// A job is free when nobody holds its lease or the lease has run out.
constexpr const char* kFree = "(lease_until_ms IS NULL OR lease_until_ms < ?1)";

}  // namespace

// -------------------------------------------------------------- upload claims

bool SqlStore::claim_upload_key(const std::string& key, std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  {
    // A key that is already stored is refused even after its claim has been released.
    sql::Query stored(*db, "SELECT 1 FROM uploads WHERE key = ?1");
    if (stored->bind(1, key).step()) return false;
  }
  {
    sql::Query s(*db,
                 "INSERT INTO upload_claims(key, claimed_at_ms) VALUES(?1, ?2) "
                 "ON CONFLICT(key) DO NOTHING");
    s->bind_all(key, now_ms).run();
  }
  // On a conflict the insert does nothing and counts 0 changes. When two instances ask at once,
  // the primary claim row therefore goes to one of them only.
  const bool claimed = db->changes() == 1;
  tx.commit();
  return claimed;
}

void SqlStore::release_upload_key(const std::string& key) {
  sql::Pool::Lease db(*pool_);
  sql::Query s(*db, "DELETE FROM upload_claims WHERE key = ?1");
  s->bind(1, key).run();
}

// ----------------------------------------------------------------- settings

std::string SqlStore::shared_setting(const std::string& name, const std::string& value_if_unset) {
  // The insert comes before the read, so whoever loses the race still reads the winner's value.
  // Callers must use the returned value, not the one they passed in.
  sql::Pool::Lease db(*pool_);
  {
    sql::Query s(*db,
                 "INSERT INTO settings(name, value) VALUES(?1, ?2) ON CONFLICT(name) DO NOTHING");
    s->bind_all(name, value_if_unset).run();
  }
  sql::Query s(*db, "SELECT value FROM settings WHERE name = ?1");
  if (!s->bind(1, name).step()) throw StoreError("a shared setting vanished: " + name);
  return s->text(0);
}

// ---------------------------------------------------------------------- jobs

void SqlStore::enqueue_job(const std::string& item_id, std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  // Selecting from items means that a missing or finished item yields no row and so no job. A job
  // already queued keeps its place and its lease. The statuses must match those of
  // status::in_progress.
  sql::Query s(*db,
               "INSERT INTO jobs(item_id, user_id, queued_at_ms, seq) "
               "SELECT id, user_id, ?2, (SELECT COALESCE(MAX(seq), 0) + 1 FROM jobs) "
               "FROM items WHERE id = ?1 AND status IN ('initializing', "
               "'downloadedPDF', 'completedExtraction', 'incomplete') "
               "ON CONFLICT(item_id) DO NOTHING");
  s->bind_all(item_id, now_ms).run();
}

void SqlStore::register_workers(const std::string& instance_id, int workers,
                                std::int64_t until_ms) {
  sql::Pool::Lease db(*pool_);
  // Calling again replaces the instance's worker count and end time. An instance that stops
  // calling drops out of claim_job's sum once until_ms has passed, though its row stays.
  sql::Query s(*db,
               "INSERT INTO instances(id, workers, alive_until_ms) VALUES(?1, ?2, ?3) "
               "ON CONFLICT(id) DO UPDATE SET workers = excluded.workers, "
               "alive_until_ms = excluded.alive_until_ms");
  s->bind_all(instance_id, workers, until_ms).run();
}

// Looks at leases only, not at account shares, so claim_job may still return nothing after this
// returned true.
bool SqlStore::job_waiting(std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  sql::Query s(*db, std::string("SELECT 1 FROM jobs WHERE ") + kFree + " LIMIT 1");
  return s->bind(1, now_ms).step();
}

std::optional<Store::JobClaim> SqlStore::claim_job(const std::string& owner, std::int64_t now_ms,
                                                   std::int64_t lease_ms) {
  // One account may run jobs on all the cluster's live workers but one, so
  // another account's job never waits for all of its queue.
  static const std::string choose =
      std::string("SELECT j.item_id FROM jobs j WHERE ") + kFree +
      " AND (SELECT count(*) FROM jobs r WHERE r.user_id = j.user_id "
      "AND r.lease_until_ms >= ?1) < (SELECT CASE WHEN count(*) = 0 OR sum(workers) < 2 THEN 1 "
      "ELSE sum(workers) - 1 END FROM instances WHERE alive_until_ms >= ?1) "
      "ORDER BY j.seq, j.item_id LIMIT 1 ";
  // An example of the share: live instances with 4 and 2 workers make 6, so an account with 5
  // running jobs is passed over and the next account's oldest job is taken. With one worker, or no
  // live instance, the limit is 1, or nothing would ever run. A lease ending exactly now still
  // counts as running, the exact opposite of kFree, so a job is never both free and running.
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  // Counting an account's running jobs and taking one more must not interleave with another claim,
  // or both could pass the limit. A dialect that needs no statement for this leaves the string
  // empty.
  if (*dialect_.serialize_claims) db->exec(dialect_.serialize_claims);
  std::optional<JobClaim> claim;
  {
    // ?1 has to be the current time, as kFree and the share condition both refer to it by number.
    sql::Query s(*db, "UPDATE jobs SET lease_owner = ?2, lease_until_ms = ?3 WHERE item_id = (" +
                          choose + dialect_.skip_locked + ") RETURNING item_id, user_id");
    s->bind_all(now_ms, owner, now_ms + lease_ms);
    if (s->step()) claim = JobClaim{s->text(0), s->text(1)};
  }
  tx.commit();
  return claim;
}

// Takes no account of the share. It fails while any lease is running, even one held by the same
// owner.
bool SqlStore::claim_this_job(const std::string& item_id, const std::string& owner,
                              std::int64_t now_ms, std::int64_t lease_ms) {
  sql::Pool::Lease db(*pool_);
  {
    sql::Query s(*db, std::string("UPDATE jobs SET lease_owner = ?2, lease_until_ms = ?3 "
                                  "WHERE item_id = ?4 AND ") +
                          kFree);
    s->bind_all(now_ms, owner, now_ms + lease_ms, item_id).run();
  }
  return db->changes() == 1;
}

bool SqlStore::renew_job(const std::string& item_id, const std::string& owner,
                         std::int64_t until_ms) {
  sql::Pool::Lease db(*pool_);
  {
    // Checks the owner but not the time: a lease that has run out can still be renewed as long as
    // nobody else took the job.
    sql::Query s(*db,
                 "UPDATE jobs SET lease_until_ms = ?3 WHERE item_id = ?1 AND lease_owner = ?2");
    s->bind_all(item_id, owner, until_ms).run();
  }
  return db->changes() == 1;
}

void SqlStore::finish_job(const std::string& item_id, const std::string& owner) {
  sql::Pool::Lease db(*pool_);
  // The owner condition keeps a worker that lost its lease from deleting the job under the new
  // holder.
  sql::Query s(*db, "DELETE FROM jobs WHERE item_id = ?1 AND lease_owner = ?2");
  s->bind_all(item_id, owner).run();
}

void SqlStore::release_job(const std::string& item_id, const std::string& owner) {
  sql::Pool::Lease db(*pool_);
  // seq is left alone, so the job returns to its old place in the queue and not to the end.
  sql::Query s(*db,
               "UPDATE jobs SET lease_owner = NULL, lease_until_ms = NULL "
               "WHERE item_id = ?1 AND lease_owner = ?2");
  s->bind_all(item_id, owner).run();
}

}  // namespace sonvera::store
