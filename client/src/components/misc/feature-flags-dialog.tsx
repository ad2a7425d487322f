import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Card } from "@/components/ui/card";
import { DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { ScrollArea } from "@/components/ui/scroll-area";
import { Switch } from "@/components/ui/switch";
import { featureFlagTagColors, useFeatureFlagStore, type FeatureFlag } from "@/stores/feature-flag-store";

/** Developer dialog overriding flags for this page's life. Render inside a `Dialog`. */
export function FeatureFlagsDialog() {
  const flags = useFeatureFlagStore((state) => state.flags);
  const metadata = useFeatureFlagStore((state) => state.metadata);
  const setFlag = useFeatureFlagStore((state) => state.setFlag);

  return (
    <DialogContent includeCloseButton className="flex h-[80vh] flex-col">
      <DialogHeader>
        <DialogTitle>Feature Flags 🚩</DialogTitle>
        <DialogDescription className="sr-only">Switch features on or off until the next reload.</DialogDescription>
      </DialogHeader>
      <ScrollArea className="min-h-0 flex-1" blurY="both">
        <div className="flex flex-col gap-3 p-1">
          <Button variant="outline" className="self-start" onClick={() => toast.info("I'm a toast!")}>
            Show Toast
          </Button>
          {(Object.keys(flags) as FeatureFlag[]).map((flag) => {
            const { description, tags } = metadata[flag];
            const labelId = `feature-flag-${flag}`;
            return (
              <Card key={flag} className="flex items-center justify-between gap-4 p-4">
                <div className="flex min-w-0 flex-col gap-1">
                  <p id={labelId} className="font-bold break-all">
                    {flag}
                  </p>
                  {description && <p className="text-sm">{description}</p>}
                  {tags && tags.length > 0 && (
                    <div className="flex flex-wrap gap-1">
                      {tags.map((tag) => (
                        <span
                          key={tag}
                          className="rounded-full px-2 py-0.5 text-xs font-semibold"
                          style={{ backgroundColor: featureFlagTagColors[tag] }}
                        >
                          #{tag}
                        </span>
                      ))}
                    </div>
                  )}
                </div>
                <Switch
                  aria-labelledby={labelId}
                  checked={flags[flag]}
                  onCheckedChange={(value) => setFlag(flag, value)}
                />
              </Card>
            );
          })}
        </div>
      </ScrollArea>
    </DialogContent>
  );
}
