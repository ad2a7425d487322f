import { useEffect, useRef } from "react";
import { TransformComponent, TransformWrapper, type ReactZoomPanPinchRef } from "react-zoom-pan-pinch";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "@/components/ui/dialog";

/** Scale at which a figure of the given displayed size fills 70 % of the window. */
export function figureScale(width: number, height: number, innerWidth: number, innerHeight: number): number {
  if (!(width > 0 && height > 0)) return 1;
  return Math.min((0.7 * innerWidth) / width, (0.7 * innerHeight) / height);
}

export function FigurePreview({
  url,
  scale,
  onScale,
  onClose,
}: {
  url: string | null;
  /** Minimum and initial scale, from the last figure that loaded. */
  scale: number;
  onScale: (scale: number) => void;
  onClose: () => void;
}) {
  const zoom = useRef<ReactZoomPanPinchRef>(null);

  useEffect(() => {
    const z = zoom.current;
    if (!z || !url) return;
    z.setTransform(0, 0, scale, 0);
    z.centerView(scale, 0);
  }, [scale, url]);

  return (
    <Dialog open={url !== null} onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[80vh] max-w-[80vw] p-1 sm:max-w-[80vw]">
        <DialogTitle className="sr-only">Figure</DialogTitle>
        <DialogDescription className="sr-only">Zoom and pan the figure.</DialogDescription>
        {url && (
          <TransformWrapper
            ref={zoom}
            minScale={scale}
            initialScale={scale}
            centerZoomedOut
            centerOnInit
            disablePadding
            doubleClick={{ mode: "reset" }}
          >
            <TransformComponent wrapperStyle={{ width: "100%", maxHeight: "75vh" }}>
              <img
                src={url}
                alt="Figure"
                onLoad={(e) => {
                  const img = e.currentTarget;
                  onScale(
                    figureScale(
                      img.offsetWidth || img.naturalWidth,
                      img.offsetHeight || img.naturalHeight,
                      window.innerWidth,
                      window.innerHeight,
                    ),
                  );
                }}
              />
            </TransformComponent>
          </TransformWrapper>
        )}
      </DialogContent>
    </Dialog>
  );
}
