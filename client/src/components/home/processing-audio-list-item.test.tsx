import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { ProcessingAudioListItem } from "@/components/home/processing-audio-list-item";
import type { ProcessingQueueItemDTO } from "@/contract/records";

describe("processing card", () => {
  it.each([
    [{ id: "a", status: "Error", title: "essay.odt", error_reason: "ODT files can't be converted." }, true],
    [{ id: "b", status: "initializing", title: "paper.pdf", error_reason: "left over" }, false],
  ] as [ProcessingQueueItemDTO, boolean][])(
    "shows the service's reason only for a failed entry (%o)",
    (entry, shown) => {
      render(<ProcessingAudioListItem entry={entry} />);
      expect(screen.queryByText(entry.error_reason!) !== null).toBe(shown);
    },
  );
});
