import { useCallback, useEffect, useRef, useState } from "react";
import WaveSurfer, { type WaveSurferOptions } from "wavesurfer.js";
import { logger } from "@/lib/logger";

export const SAMPLE_WAVEFORM_OPTIONS = {
  width: 180,
  height: 20,
  barWidth: 3,
  barGap: 3,
  barRadius: 10,
  normalize: true,
  barHeight: 0.9,
  waveColor: "#D9D9D9",
  progressColor: "#7CD4FD",
  cursorWidth: 0,
  interact: false,
} satisfies Omit<WaveSurferOptions, "container">;

/**
 * The sample's bytes. WebKitGTK's media elements cannot play from the host's
 * own scheme, so the waveform is handed a blob and plays from a blob: address.
 */
async function fetchSample(url: string, signal: AbortSignal): Promise<Blob> {
  const response = await fetch(url, { signal });
  if (!response.ok) throw new Error(`Sample ${url} answered ${response.status}`);
  return response.blob();
}

/**
 * Draws one voice sample's waveform into the returned container and plays it
 * on its own, apart from the global player. Pressing play before the
 * waveform is ready does nothing; a sample that ends goes back to its start.
 */
export function useSampleWaveform(sample: string) {
  const containerRef = useRef<HTMLDivElement>(null);
  const surferRef = useRef<WaveSurfer | null>(null);
  const [ready, setReady] = useState(false);
  const [playing, setPlaying] = useState(false);

  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    const surfer = WaveSurfer.create({ container, ...SAMPLE_WAVEFORM_OPTIONS });
    surferRef.current = surfer;
    surfer.on("ready", () => setReady(true));
    surfer.on("play", () => setPlaying(true));
    surfer.on("pause", () => setPlaying(false));
    surfer.on("finish", () => {
      setPlaying(false);
      surfer.setTime(0);
    });
    const abort = new AbortController();
    fetchSample(sample, abort.signal)
      .then((blob) => surfer.loadBlob(blob))
      .catch((error: unknown) => {
        if (!abort.signal.aborted) logger.warn(`Voice sample ${sample} could not be loaded`, error);
      });
    return () => {
      abort.abort();
      surferRef.current = null;
      surfer.destroy();
    };
  }, [sample]);

  const toggle = useCallback(() => {
    const surfer = surferRef.current;
    if (!ready || !surfer) return;
    surfer.playPause().catch((error: unknown) => logger.warn("Voice sample could not play", error));
  }, [ready]);

  return { containerRef, ready, playing, toggle };
}
