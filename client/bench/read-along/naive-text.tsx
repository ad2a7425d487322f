import { sentencePieces, type ReadAlongLayout } from "@/lib/read-along/layout";

const on = (s: number, e: number, m: number) => s <= m && m < e;

/** Baseline: every paragraph, sentence and word re-rendered with its state each frame. */
export function NaiveText({ layout, m }: { layout: ReadAlongLayout; m: number }) {
  const { wordStarts, wordEnds, sentenceStarts, sentenceEnds, paragraphStarts, paragraphEnds, wordTexts } = layout;
  return (
    <div className="ra-text">
      {layout.paragraphs.map((p) => (
        <div
          key={p.index}
          className={`ra-para my-1 cursor-pointer rounded-lg p-3${on(paragraphStarts[p.index], paragraphEnds[p.index], m) ? " ra-active" : ""}`}
        >
          {p.sentences.map((s) => (
            <span
              key={s.index}
              className={`ra-sentence${on(sentenceStarts[s.index], sentenceEnds[s.index], m) ? " ra-active" : ""}`}
            >
              {sentencePieces(s).map((piece) =>
                piece.kind === "word" ? (
                  <span
                    key={piece.wordIndex}
                    className={`ra-word${on(wordStarts[piece.wordIndex], wordEnds[piece.wordIndex], m) ? " ra-active" : ""}`}
                  >
                    {wordTexts[piece.wordIndex]}{" "}
                  </span>
                ) : (
                  <img key={`f${piece.imageIndex}`} src={piece.image.url} alt="Formula" className="inline rounded-md" />
                ),
              )}
            </span>
          ))}
        </div>
      ))}
    </div>
  );
}
