// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/engine/host.h"
#include "lang/translation_table.h"

namespace zarnik {

// What the windows show of a job, worked out from what its engine reports: the progress
// window's heading, bar labels, bars, byte count and portion line, and the status bar's
// portion count. Plain C++, so that the tests' recording host shows a job as the window does.
class WorkDisplay {
public:
    // What a call changed, for the window to pass on.
    enum Change : unsigned {
        Heading = 1u << 0,
        Labels = 1u << 1,
        Bars = 1u << 2,
        PortionLine = 1u << 3,
        PortionCount = 1u << 4,  // in the status bar
        StatusHint = 1u << 5,    // the status bar's "in progress", at the start
    };

    explicit WorkDisplay(const TranslationTable& table) : m_table(&table) {}

    // The heading's key of each phase. The jobs that go portion by portion (split, rebuild,
    // compare) also name their bars Read and Written, start the portion line at the first
    // portion and count the portions in the status bar.
    static std::string_view HeadingKey(WorkPhase phase) {
        switch (phase) {
            case WorkPhase::Splitting:
                return "Splitting";
            case WorkPhase::Compressing:
                return "Compressing";
            case WorkPhase::Rebuilding:
                return "F5L6Rebuild";
            case WorkPhase::Comparing:
                return "F5L6Compare";
            case WorkPhase::Verifying:
                return "VerifyHeading";
            case WorkPhase::Repairing:
                return "RepairHeading";
            case WorkPhase::MakingRecovery:
                return "RecoveryHeading";
        }
        return {};
    }
    static bool PortionByPortion(WorkPhase phase) {
        return phase == WorkPhase::Splitting || phase == WorkPhase::Compressing ||
               phase == WorkPhase::Rebuilding || phase == WorkPhase::Comparing;
    }

    unsigned Begin(const WorkProgress& start, bool watched) {
        m_phase = start.phase;
        heading = m_table->Translate(HeadingKey(start.phase));
        unsigned changed = Heading | Bars;
        range[0] = start.total;
        range[1] = start.portionTotal;
        position[0] = start.done;
        position[1] = start.portionDone;
        bytes = start.bytes;
        m_portion = start.portion;
        if (PortionByPortion(start.phase)) {
            portionCount = CountText(start.portion);
            inProgress = m_table->Translate("InProgress");
            changed |= PortionCount | StatusHint;
            if (watched) {
                firstLabel = m_table->Translate("Read");
                secondLabel = m_table->Translate("Written");
                portionLine = LineText(start.portion);
                changed |= Labels | PortionLine;
            }
        }
        return changed;
    }

    unsigned Report(const WorkProgress& progress) {
        unsigned changed = Bars;
        if (progress.phase != m_phase) {
            m_phase = progress.phase;
            heading = m_table->Translate(HeadingKey(progress.phase));
            changed |= Heading;
        }
        range[0] = progress.total;
        range[1] = progress.portionTotal;
        position[0] = progress.done;
        position[1] = progress.portionDone;
        bytes = progress.bytes;
        if (progress.portion != m_portion) {
            m_portion = progress.portion;
            if (progress.portion > 0) {
                portionLine = LineText(progress.portion);
                changed |= PortionLine;
            }
            if (PortionByPortion(m_phase)) {
                portionCount = CountText(progress.portion);
                changed |= PortionCount;
            }
        }
        return changed;
    }

    std::string heading;
    std::string firstLabel;
    std::string secondLabel;
    std::string portionLine;
    std::string portionCount;
    std::string inProgress;
    std::int64_t range[2] = {0, 0};
    std::int64_t position[2] = {0, 0};
    std::int64_t bytes = 0;

private:
    std::string LineText(std::int64_t portion) const {
        return m_table->Translate("PortionsProcessed") + std::to_string(portion);
    }
    std::string CountText(std::int64_t portion) const {
        return std::to_string(portion) + " " + m_table->Translate("PortionText");
    }

    const TranslationTable* m_table;
    WorkPhase m_phase = WorkPhase::Splitting;
    std::int64_t m_portion = 0;
};

}  // namespace zarnik
