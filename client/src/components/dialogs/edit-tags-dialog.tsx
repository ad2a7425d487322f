import { zodResolver } from "@hookform/resolvers/zod";
import { useQueryClient } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { useForm } from "react-hook-form";
import { toast } from "sonner";
import { z } from "zod";
import { ItemSummaryRow } from "@/components/dialogs/audio-item-summary";
import { patchItem, refreshLibraryLists, useUpdateAudioItemMutation } from "@/hooks/audio-item-mutations";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { colorChoices, CUSTOM_COLOR_START } from "@/components/dialogs/tag-colors";
import { AudioBadge } from "@/components/misc/audio-badge";
import { hasTag } from "@/lib/library-filters";
import { Button } from "@/components/ui/button";
import { DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Icons } from "@/components/ui/icons";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { DEFAULT_TITLE } from "@/lib/audio-utils";
import { ApiException } from "@/lib/exceptions";
import { cn } from "@/lib/utils";
import type { AudioItemDTO, TagDTO } from "@/contract/records";

export const newTagSchema = z.object({
  label: z.string().min(1).max(80),
  color: z.string().length(7),
});
type NewTag = z.infer<typeof newTagSchema>;

function Swatch({
  color,
  chosen,
  onChoose,
  label,
}: {
  color: string;
  chosen: boolean;
  onChoose: () => void;
  label: string;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      aria-pressed={chosen}
      onClick={onChoose}
      className={cn("size-8 rounded-md border border-border", chosen && "ring-2 ring-primary ring-offset-2")}
      style={{ backgroundColor: color }}
    />
  );
}

export function EditTagsDialog({
  item,
  uniqueTags,
  close,
}: {
  item: AudioItemDTO;
  /** The library's unique tags. */
  uniqueTags: TagDTO[];
  close?: () => void;
}) {
  const dialog = useDialogClose();
  const queryClient = useQueryClient();
  const mutation = useUpdateAudioItemMutation();
  const [tags, setTags] = useState<TagDTO[]>(() => [...(item.tags ?? [])]);
  const choices = useMemo(() => colorChoices(uniqueTags), [uniqueTags]);
  const [custom, setCustom] = useState(CUSTOM_COLOR_START);

  const form = useForm<NewTag>({
    resolver: zodResolver(newTagSchema),
    defaultValues: { label: "", color: choices[0] ?? CUSTOM_COLOR_START },
  });
  const color = form.watch("color");
  const labelError = form.formState.errors.label?.message;

  const save = () =>
    mutation.mutate(
      { id: item.audioConversionID, tags },
      {
        onSuccess: () => {
          toast.success("Update Successful");
          (close ?? dialog.close)();
          patchItem(queryClient, item.audioConversionID, { tags });
          refreshLibraryLists(queryClient);
        },
        onError: (error) =>
          toast.error(ApiException.getErrorMessage(error, "There was an error while updating the audio item")),
      },
    );

  const addNew = form.handleSubmit((value) => setTags((list) => [...list, { label: value.label, color: value.color }]));

  return (
    <div className="flex flex-col gap-4">
      <DialogTitle className="sr-only">Add tags</DialogTitle>
      <DialogDescription className="sr-only">Choose the tags of this item.</DialogDescription>
      <ItemSummaryRow
        item={item}
        middle={<p className="truncate font-semibold">{item.title ?? DEFAULT_TITLE}</p>}
        action={
          <Button className="rounded-full" onClick={save}>
            Save
          </Button>
        }
      />

      <section aria-label="Saved Tags">
        <h3 className="mb-1 text-sm font-semibold">Saved Tags</h3>
        <div className="flex flex-wrap gap-1">
          {tags.map((tag, i) => (
            <AudioBadge
              key={`${i}-${tag.label}-${tag.color}`}
              tag={tag}
              onRemove={() => setTags((list) => list.filter((_, k) => k !== i))}
            />
          ))}
        </div>
      </section>

      <section aria-label="Other Tags">
        <h3 className="mb-1 text-sm font-semibold">Other Tags</h3>
        <div className="flex flex-wrap gap-1">
          {uniqueTags.map((tag) => (
            <AudioBadge
              key={`${tag.label}-${tag.color}`}
              tag={tag}
              onAdd={() => setTags((list) => (hasTag(list, tag) ? list : [...list, tag]))}
            />
          ))}
        </div>
      </section>

      <form
        className="flex flex-col gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          void addNew(e);
        }}
      >
        <Label htmlFor="new-tag-label">Label</Label>
        <Input
          id="new-tag-label"
          placeholder="Label"
          aria-invalid={labelError ? true : undefined}
          style={{ backgroundColor: color }}
          {...form.register("label")}
        />
        {labelError && <p className="text-sm font-medium text-destructive">{labelError}</p>}
        <Label id="new-tag-color">Color</Label>
        <div role="group" aria-labelledby="new-tag-color" className="flex flex-wrap items-center gap-2">
          {choices.map((c) => (
            <Swatch key={c} color={c} label={c} chosen={color === c} onChoose={() => form.setValue("color", c)} />
          ))}
          <Swatch
            color={custom}
            label="Custom colour"
            chosen={color === custom && !choices.includes(custom)}
            onChoose={() => form.setValue("color", custom)}
          />
          <input
            type="color"
            aria-label="Colour picker"
            value={custom}
            onChange={(e) => setCustom(e.target.value)}
            className="h-8 w-12 cursor-pointer"
          />
        </div>
        <Button type="submit" className="self-start bg-[#1570EF] text-white hover:bg-[#1570EF]/90">
          <Icons.add className="size-4" />
          Add new tag
        </Button>
      </form>
    </div>
  );
}
