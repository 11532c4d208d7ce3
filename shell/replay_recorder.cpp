#include "shell/replay_recorder.h"

#include <cstdio>

#include "shell/replay_run.h"
#include "shell/settings.h"
#include "system/files.h"
#include "system/save_folder.h"
#include "world/game_state.h"

namespace {

struct Recording {
    bool on = false;
    ReplayStart start;
    ReplayStreamWriter writer;
};

Recording recording;

int keep(const std::string& path, const std::string& bytes) {
    if (replace_file(path, bytes)) return 1;
    std::fprintf(stderr, "Skyfloater: the run's replay could not be saved to %s\n", path.c_str());
    return 0;
}

// A run that beat the record this game knew is kept as the record's run unless the settings
// file, read under the folder's lock, holds a better record by now: the record another game
// sharing the folder stored, whose run is the one record.replay belongs to.
void keep_if_the_record(const ReplayFile& replay, const std::string& bytes) {
    const std::string path = record_replay_path();
    FolderLock lock(path);
    if (stored_record_above(replay.endAbu)) return;
    keep(path, bytes);
}

}  // namespace

void begin_run_recording(ReplayPace pace) {
    recording.on = true;
    recording.start = capture_run_start(pace);
    recording.writer.begin(game.now);
}

bool recording_run() {
    return recording.on;
}

void record_step(const FrameInput& input) {
    if (!recording.on) return;
    if (recording.writer.steps() == REPLAY_MAX_STEPS) {
        // Longer than any replay may be (a day of play): this run is not kept.
        recording.on = false;
        std::fprintf(stderr,
                     "Skyfloater: this run is longer than a replay holds; it is not kept\n");
        return;
    }
    recording.writer.add_step(input);
}

void record_key(ReplayRecordKind kind, int32_t colour) {
    if (recording.on) recording.writer.add_key(kind, colour);
}

ReplayFile recorded_run() {
    ReplayFile replay;
    replay.start = recording.start;
    replay.stream = recording.writer.stream();
    replay.steps = recording.writer.steps();
    replay.endAbu = game.runAbu;
    replay.endDigest = world_digest();
    return replay;
}

int save_run_replay() {
    if (!recording.on) return 0;
    const ReplayFile replay = recorded_run();
    recording.on = false;
    if (!make_save_folder()) {
        std::fprintf(stderr, "Skyfloater: the run's replay could not be saved: no folder for it\n");
        return 0;
    }
    const std::string bytes = encode_replay(replay);
    const int saved = keep(last_replay_path(), bytes);
    if (game.newRecord == 1) keep_if_the_record(replay, bytes);
    return saved;
}

void stop_run_recording() {
    recording.on = false;
}

std::string last_replay_path() {
    return save_path(LAST_REPLAY_FILE);
}

std::string record_replay_path() {
    return save_path(RECORD_REPLAY_FILE);
}
