#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/engine_context.h"
#include "core/file.h"
#include "core/rebuild_job.h"

namespace zarnik {

// The transfer of one rebuild: reads the data of every portion in turn into the output
// (stored sets) or into a joined temporary file that is then inflated (compressed sets).
class RebuildTransfer {
public:
    RebuildTransfer(EngineContext& ctx, RebuildJob& job, File output, std::filesystem::path outputPath);

    RebuildOutcome RunPlain();
    RebuildOutcome RunCompressed();

private:
    enum class Step { Ok, Failed, Cancelled };

    Step CopyPortions(File& sink, bool compressed);
    Step CopyPortion(File& sink, bool compressed, bool& endReached);
    Step NextPortion(bool compressed);
    Step Inflate();
    void Progress(bool compressed);
    // Serves the window and reads the cancel flag: true when the rebuild is to stop.
    bool CancelNow();
    // The failure to write to the sink: the joined file lies in the temporary folder.
    void ShowSinkFailed(bool compressed);

    void ShowInfo(std::string_view key, int topic);
    // The message followed by the name of the portion at fault.
    void ShowAtPortion(std::string_view key, int topic, const std::filesystem::path& portion);
    // Closes everything; removes the output when asked (only a regular file is ever removed)
    // and the joined file always. A failed or cancelled rebuild leaves no partial output.
    void CloseAll(bool removeOutput);

    EngineContext& m_ctx;
    RebuildJob& m_job;
    File m_output;
    std::filesystem::path m_outputPath;
    File m_joined;

    std::vector<unsigned char> m_buffer;
    std::int64_t m_counter = 0;           // bytes read from portions
    std::int64_t m_sinkBytes = 0;         // bytes written to the output or the joined file
    std::int64_t m_outputBytes = 0;       // bytes written to the output
    std::int64_t m_readFromPortion = 0;   // data bytes read from the open portion
    std::int64_t m_portionDataStart = 0;  // offset of the open portion's first data byte
    std::filesystem::path m_portionPath;  // the portion being read
    // The last portion read ended with the end-marker text while a stored set still lacked
    // data, so those bytes were taken as data.
    bool m_markerTakenAsData = false;
    // The last portion read ended with the first bytes of the end marker.
    bool m_endsWithCutMarker = false;
};

}  // namespace zarnik
