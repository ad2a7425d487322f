/*
 * Turns one item into narrated chapters by running five steps in a fixed order, each handing its
 * value to the next: source bytes, document, numbered chapters, then one flag per chapter saying
 * whether its full narration already exists. run_phases drives them and turns every way they can
 * end into a JobOutcome. The item passed in is a snapshot from before the run, and what can be
 * kept from an earlier run is judged from its status and chapters together with the files on disk.
 * Slow steps are followed by a check that the item still exists, and a deletion unwinds the whole
 * job through ItemGone. Stop requests are looked at only between chapters of the two narration
 * steps.
 */
#include "jobs/pipeline.hpp"

#include <array>
#include <cstdio>
#include <utility>

#include "storage/upload_policy.hpp"
#include "util/time.hpp"

namespace sonvera::jobs {

namespace fs = std::filesystem;
namespace st = store::status;

namespace {

// A deleted item takes its job with it: whatever the job wrote goes too.
void ensure_item_exists(const JobContext& ctx, const std::string& item_id) {
  // Called after slow work and ahead of store writes. The folder is removed again here because the
  // job may have created it anew after the deletion, for instance through create_directories in
  // narrate_and_record.
  if (!ctx.store.get_item_any_user(item_id)) {
    ctx.blobs.remove_item(item_id);
    throw ItemGone();
  }
}

void set_status(const JobContext& ctx, const std::string& item_id, const char* status) {
  ensure_item_exists(ctx, item_id);
  ctx.store.set_item_status(item_id, status, "", util::now_ms());
  log_job_state(item_id, status);
}

SourceDocument load_upload(const JobContext& ctx, const store::Item& item) {
  auto upload = ctx.store.find_upload(item.upload_key);
  // An upload belonging to another user is treated exactly like a missing one. This is a plain
  // runtime_error, so failure() shows the owner the general sentence and keeps this text for the
  // log.
  if (!upload || upload->user_id != item.user_id)
    throw std::runtime_error("the uploaded file is no longer stored");
  SourceDocument source;
  source.bytes =
      storage::BlobStore::read_file(ctx.blobs.upload_path(storage::upload_id_of_key(upload->key)));
  source.meta = {upload->content_type, upload->file_name};
  return source;
}

SourceDocument fetch_page(const JobContext& ctx, const store::Item& item) {
  Fetched f = ctx.fetcher.fetch(item.source_url);
  SourceDocument source;
  source.bytes = std::move(f.bytes);
  // The name is the address the fetcher ended at, or the requested one when it reports none.
  source.meta = {f.content_type, f.final_url.empty() ? item.source_url : f.final_url};
  return source;
}

// One chapter narrated, its details written and its audio recorded as done.
convert::Narration narrate_and_record(const JobContext& ctx, const store::Item& item,
                                      const model::NumberedChapter& chapter, bool full) {
  convert::NarrateOptions opts;
  // Only a preview is limited; a full narration leaves limit_ms at its default.
  if (!full) opts.limit_ms = ctx.options.preview_limit_ms;
  const fs::path mp3 = ctx.blobs.chapter_audio(item.id, chapter.id, full);
  fs::create_directories(mp3.parent_path());
  // Narrated under a name of its own and renamed whole: a listener never
  // streams half a file, and a second worker on the job (after a lease ran
  // out) never writes into this one's.
  const fs::path partial = storage::BlobStore::temporary_beside(mp3);
  convert::Narration n;
  try {
    n = ctx.pipeline.narrate(*chapter.chapter, item.voice, opts, partial);
    fs::rename(partial, mp3);
  } catch (...) {
    // The error_code form keeps a failed removal from throwing in place of the narration's own
    // exception, which is rethrown below.
    std::error_code ec;
    fs::remove(partial, ec);
    throw;
  }
  const convert::ChapterDetailsMeta meta{chapter.id, util::now_ms()};
  const nlohmann::json details = ctx.pipeline.details(*chapter.chapter, n, meta);
  // The order is audio, details, then the store's status, so a chapter marked complete has had
  // both files put in place. A run that dies in between leaves files without that status, and the
  // next run narrates the chapter again and renames over them.
  storage::BlobStore::write_file_atomic(ctx.blobs.chapter_details(item.id, chapter.id, full),
                                        details.dump());
  ensure_item_exists(ctx, item.id);
  ctx.store.set_chapter_audio(item.id, chapter.id, full, store::audio_status::kComplete,
                              n.duration_ms, util::now_ms());
  return n;
}

// A preview that holds the whole chapter is its full narration as well.
void copy_whole(const fs::path& from, const fs::path& to) {
  // Copied under a temporary name for the same reason as a narration: the target name appears only
  // once the copy is whole. A copy cut short keeps its temporary name until narrate_in_full clears
  // such files at the end of the job.
  const fs::path partial = storage::BlobStore::temporary_beside(to);
  fs::copy_file(from, partial);
  fs::rename(partial, to);
}

void keep_preview_as_full(const JobContext& ctx, const store::Item& item, const std::string& id,
                          std::int64_t duration_ms) {
  copy_whole(ctx.blobs.chapter_audio(item.id, id, false),
             ctx.blobs.chapter_audio(item.id, id, true));
  copy_whole(ctx.blobs.chapter_details(item.id, id, false),
             ctx.blobs.chapter_details(item.id, id, true));
  // Marked complete only after both copies stand, the same order narrate_and_record keeps.
  ctx.store.set_chapter_audio(item.id, id, true, store::audio_status::kComplete, duration_ms,
                              util::now_ms());
}

store::Item extraction_record(const Extraction& extraction) {
  const convert::Document& doc = extraction.document;
  store::Item ex;
  // Without a title in the document, the record keeps the default title of a new store::Item.
  if (!doc.title.empty()) ex.title = doc.title;
  ex.document_type = doc.document_type;
  ex.language = doc.language.empty() ? "en" : doc.language;
  ex.num_pages = doc.num_pages;
  ex.pdf_title = doc.pdf_title;
  for (std::size_t i = 0; i < extraction.chapters.size(); ++i) {
    const model::NumberedChapter& numbered = extraction.chapters[i];
    const model::Chapter& source_chapter = *numbered.chapter;
    store::Chapter c;
    c.chapter_id = numbered.id;
    c.parent_id = numbered.parent_id;
    // The index in depth-first order, so sorting by position gives the reading order while
    // parent_id carries the tree.
    c.position = static_cast<int>(i);
    c.title = source_chapter.title;
    c.level = source_chapter.level;
    // A chapter counts its own words only, while the item's total below includes sub-chapters. A
    // chapter of 100 words with a child of 50 is stored as 100 and 50, and the item as 150.
    c.word_count = static_cast<std::int64_t>(source_chapter.word_count());
    c.estimated_audio_ms = model::estimated_audio_ms(source_chapter);
    ex.chapters.push_back(std::move(c));
  }
  ex.word_count = static_cast<std::int64_t>(doc.word_count());
  return ex;
}

// The chapters an earlier run stored for this very extraction (same ids in
// the same order), whose finished narrations a resumed job keeps; none when
// the item holds another extraction or none yet.
std::vector<const store::Chapter*> stored_chapters(const store::Item& item,
                                                   const Extraction& extraction) {
  // This is the status the item had when the run began; fetch_source has since written another one
  // to the store, but not to this snapshot.
  const bool extracted = item.status == st::kExtracted || item.status == st::kIncomplete;
  if (!extracted || item.chapters.size() != extraction.chapters.size()) return {};
  std::vector<const store::Chapter*> out;
  for (std::size_t i = 0; i < item.chapters.size(); ++i) {
    if (item.chapters[i].chapter_id != extraction.chapters[i].id) return {};
    // These pointers lead into item.chapters, so the item must outlive the Extraction that holds
    // them and its chapters must not be changed meanwhile.
    out.push_back(&item.chapters[i]);
  }
  return out;
}

bool finished(const JobContext& ctx, const store::Item& item, const store::Chapter* stored,
              bool full) {
  if (!stored) return false;
  const std::string& status = full ? stored->full_status : stored->preview_status;
  std::error_code ec;
  // The status alone is not enough: if either file has gone from the folder, the chapter counts as
  // unfinished and is narrated again. An error while looking counts as a missing file.
  return status == store::audio_status::kComplete &&
         fs::exists(ctx.blobs.chapter_audio(item.id, stored->chapter_id, full), ec) &&
         fs::exists(ctx.blobs.chapter_details(item.id, stored->chapter_id, full), ec);
}

JobOutcome failure(Phase phase, const std::exception& e) {
  // The reason is shown to the item's owner: reasons written for people
  // pass as they are; anything else (paths, library messages) only goes
  // to the log.
  const bool for_people = dynamic_cast<const convert::ConvertError*>(&e) != nullptr ||
                          dynamic_cast<const FetchError*>(&e) != nullptr;
  return {JobOutcome::End::Failed, phase,
          for_people ? e.what() : "The conversion failed on the service.", e.what()};
}

}  // namespace

std::string_view phase_name(Phase phase) {
  // Indexed by the enum's value, so the names must stay in the order of Phase: Previews is 3 and
  // gives "narrate previews". A new phase needs its name here at the same place.
  static constexpr std::array<std::string_view, 5> kNames = {
      "fetch source", "extract", "store extraction", "narrate previews", "narrate in full"};
  return kNames[static_cast<std::size_t>(phase)];
}

void log_job_state(const std::string& item_id, std::string_view state, std::string_view extra) {
  // The line is built whole and written with one call, so lines from several workers do not mix.
  std::string line = "job " + item_id + ": " + std::string(state);
  if (!extra.empty()) line += " - " + std::string(extra);
  std::fprintf(stderr, "%s\n", line.c_str());
}

SourceDocument fetch_source(const JobContext& ctx, const store::Item& item) {
  if (auto stored = ctx.blobs.load_source(item.id)) {
    set_status(ctx, item.id, st::kDownloaded);
    return {std::move(stored->first), std::move(stored->second)};
  }
  SourceDocument source = item.upload_key.empty() ? fetch_page(ctx, item) : load_upload(ctx, item);
  // Checked before saving, because save_source creates the item's folder and would bring back that
  // of an item deleted during the fetch.
  ensure_item_exists(ctx, item.id);
  ctx.blobs.save_source(item.id, source.bytes, source.meta);
  set_status(ctx, item.id, st::kDownloaded);
  return source;
}

convert::Document extract(const JobContext& ctx, const store::Item&, const SourceDocument& source) {
  convert::ReadLimits limits;
  // The reader gets the limit too, but the finished document is counted again below, so the cap
  // holds whatever the reader does with it. Exactly max_words passes; one more fails. Nothing is
  // stored in this step, so a resumed job extracts again.
  limits.max_words = static_cast<std::size_t>(ctx.options.max_words);
  convert::Document doc =
      ctx.pipeline.extract(source.bytes, source.meta.content_type, source.meta.name, limits);
  if (const auto words = static_cast<std::int64_t>(doc.word_count());
      words > ctx.options.max_words) {
    throw convert::ConvertError(convert::ConvertError::Kind::Unsupported,
                                "The document is too long to convert: it has " +
                                    std::to_string(words) + " words, and the limit is " +
                                    std::to_string(ctx.options.max_words) + ".");
  }
  return doc;
}

Extraction store_extraction(const JobContext& ctx, const store::Item& item,
                            convert::Document document) {
  Extraction extraction{std::move(document), {}, {}};
  // Numbered only after the document has moved into the Extraction, as the entries point at its
  // chapters. Returning the Extraction keeps those addresses, since a moved vector keeps its
  // elements in place; a copy would still point into the first one.
  extraction.chapters = model::number_chapters(extraction.document.chapters);
  extraction.resumed = stored_chapters(item, extraction);
  if (!extraction.resumed.empty()) {
    log_job_state(item.id, "resumed", "the stored extraction and finished narrations stay");
    // Returning before set_item_extraction leaves the stored chapters and their narration statuses
    // as they are.
    return extraction;
  }
  const store::Item record = extraction_record(extraction);
  ensure_item_exists(ctx, item.id);
  ctx.store.set_item_extraction(item.id, record, util::now_ms());
  set_status(ctx, item.id, st::kExtracted);
  return extraction;
}

bool narrate_previews(const JobContext& ctx, const store::Item& item, const Extraction& extraction,
                      std::vector<bool>& complete) {
  // One flag per chapter, at the same index as extraction.chapters; narrate_in_full relies on
  // that.
  complete.assign(extraction.chapters.size(), false);
  for (std::size_t i = 0; i < extraction.chapters.size(); ++i) {
    if (ctx.stop_requested()) return false;
    const auto& chapter = extraction.chapters[i];
    const store::Chapter* stored = extraction.resumed.empty() ? nullptr : extraction.resumed[i];
    if (finished(ctx, item, stored, false)) {
      // With the preview already there, the full narration may be there as well; if not, the flag
      // stays false and the next phase makes it.
      complete[i] = finished(ctx, item, stored, true);
      continue;
    }
    const convert::Narration n = narrate_and_record(ctx, item, chapter, false);
    // The narration ended before the limit: with a limit of one minute, a 40-second chapter comes
    // back whole and need not be narrated twice.
    if (!n.is_preview) {
      keep_preview_as_full(ctx, item, chapter.id, n.duration_ms);
      complete[i] = true;
    }
  }
  // Reached only when every chapter has its preview; a stop returns earlier, so this run does not
  // list the item.
  ensure_item_exists(ctx, item.id);
  ctx.store.set_item_listed(item.id, true, util::now_ms());
  log_job_state(item.id, "previews ready");
  return true;
}

bool narrate_in_full(const JobContext& ctx, const store::Item& item, const Extraction& extraction,
                     const std::vector<bool>& complete) {
  for (std::size_t i = 0; i < extraction.chapters.size(); ++i) {
    // Tested before the stop request, so a job with nothing left to narrate still reaches its
    // final status while the service is stopping.
    if (complete[i]) continue;
    if (ctx.stop_requested()) return false;
    const store::Chapter* stored = extraction.resumed.empty() ? nullptr : extraction.resumed[i];
    // Catches a chapter whose preview had to be made again although its full narration from an
    // earlier run still stands.
    if (finished(ctx, item, stored, true)) continue;
    narrate_and_record(ctx, item, extraction.chapters[i], true);
  }
  // Whatever an earlier holder of the job was writing when it died is no
  // one's now: the job is done.
  ctx.blobs.remove_temporaries(item.id);
  set_status(ctx, item.id, st::kComplete);
  return true;
}

JobOutcome run_phases(const JobContext& ctx, const store::Item& item) {
  Phase phase = Phase::Source;
  // Captures phase by reference, so the outcome names the phase current when it is called, not
  // Source.
  const auto stopped = [&] { return JobOutcome{JobOutcome::End::Stopped, phase, {}, {}}; };
  try {
    const SourceDocument source = fetch_source(ctx, item);
    phase = Phase::Extract;
    convert::Document document = extract(ctx, item, source);
    phase = Phase::StoreExtraction;
    const Extraction extraction = store_extraction(ctx, item, std::move(document));
    phase = Phase::Previews;
    std::vector<bool> complete;
    if (!narrate_previews(ctx, item, extraction, complete)) return stopped();
    phase = Phase::FullNarration;
    if (!narrate_in_full(ctx, item, extraction, complete)) return stopped();
    return {JobOutcome::End::Complete, phase, {}, {}};
  } catch (const ItemGone&) {
    // ItemGone derives from std::exception, so this handler must come first or a deletion would be
    // reported as a failure.
    return {JobOutcome::End::Abandoned, phase, {}, {}};
  } catch (const std::exception& e) {
    return failure(phase, e);
  }
}

}  // namespace sonvera::jobs
