import { useEffect, useRef } from "react";
import type { AudioPlayer } from "@/lib/audio-player";
import { logger } from "@/lib/logger";
import type { AudioItemDTO, ChapterDTO } from "@/contract/records";
import { trackLogStartedPlayingAudio, trackLogStoppedPlayingAudio } from "@/services/analytics-service";
import { useAudioPlayerState, useAudioStore } from "@/stores/audio-store";

// Listen sessions: one stretch of playback at one rate, reported when it
// starts and when it ends.

interface ListenSession {
  audioItem: AudioItemDTO;
  chapter: ChapterDTO | undefined;
  sessionId: string;
  startMs: number;
  rate: number;
}

export interface PlaybackSnapshot {
  playing: boolean;
  rate: number;
  duration: number;
  position: number;
  audioItem: AudioItemDTO | undefined;
  chapter: ChapterDTO | undefined;
}

export class PlayTimeTracker {
  private session: ListenSession | null = null;

  constructor(
    private readonly now: () => number = Date.now,
    private readonly newId: () => string = () => crypto.randomUUID(),
  ) {}

  evaluate(snapshot: PlaybackSnapshot): void {
    if (snapshot.playing && !this.session) {
      this.start(snapshot);
    } else if (!snapshot.playing && this.session) {
      this.end();
    } else if (this.session && snapshot.playing && snapshot.rate !== this.session.rate) {
      this.end();
      this.start(snapshot);
    }
  }

  private start(snapshot: PlaybackSnapshot): void {
    if (!snapshot.audioItem) {
      logger.error("No audio item found, cannot start play time session");
      return;
    }
    if (!snapshot.playing) {
      logger.error("Audio is not playing, cannot start play time session");
      return;
    }
    const session: ListenSession = {
      audioItem: snapshot.audioItem,
      chapter: snapshot.chapter,
      sessionId: this.newId(),
      startMs: this.now(),
      rate: snapshot.rate,
    };
    this.session = session;
    trackLogStartedPlayingAudio({
      audio_item_id: session.audioItem.audioConversionID,
      chapter_id: session.chapter?.chapter_id,
      chapter_title: session.chapter?.title,
      listen_session_id: session.sessionId,
      playback_rate: snapshot.rate,
      audio_duration: snapshot.duration,
      starting_position: snapshot.position,
    });
  }

  private end(): void {
    const session = this.session;
    if (!session) {
      logger.error("No session details found, cannot end play time session");
      return;
    }
    const realSec = (this.now() - session.startMs) / 1000;
    trackLogStoppedPlayingAudio({
      audio_item_id: session.audioItem.audioConversionID,
      chapter_id: session.chapter?.chapter_id,
      listen_session_id: session.sessionId,
      playback_rate: session.rate,
      real_world_duration_sec: realSec,
      rate_modified_duration_sec: realSec * session.rate,
    });
    this.session = null;
  }
}

export function useTrackPlayTime(player: AudioPlayer): void {
  const tracker = useRef<PlayTimeTracker | null>(null);
  tracker.current ??= new PlayTimeTracker();
  const playing = useAudioPlayerState((s) => s.playing);
  const rate = useAudioPlayerState((s) => s.rate);
  const audioItem = useAudioStore((s) => s.audioItem);
  const chapter = useAudioStore((s) => s.chapter);
  useEffect(() => {
    const { duration } = player.getState();
    tracker.current!.evaluate({
      playing,
      rate,
      duration,
      position: player.getPosition(),
      audioItem,
      chapter,
    });
  }, [player, playing, rate, audioItem, chapter]);
}
