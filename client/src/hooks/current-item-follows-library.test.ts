import { listAudioQueryKey } from "@/contract/query-keys";
import type { AudioItemDTO, TagDTO } from "@/contract/records";
import { useAudioStore } from "@/stores/audio-store";
import { useUserStore } from "@/stores/user-store";
import { makeAudioItem, makeChapter } from "@/test/audio-fixtures";
import { newTestQueryClient } from "@/test/query";
import { followLibrary } from "./current-item-follows-library";

const chapter = makeChapter("c1");
const playing = makeAudioItem([chapter], { audioConversionID: "p1", title: "Old title", tags: [] });
const other = makeAudioItem([], { audioConversionID: "o1", title: "Other" });
const tag: TagDTO = { label: "law", color: "#FF6900" };

beforeEach(() => {
  useUserStore.setState({ user: { email: "a@b.c", token: "tok", rssUrl: "", userId: "u1" } });
  useAudioStore.getState().setAudioItem(playing, chapter);
});
afterEach(() => useAudioStore.getState().setAudioItem(null));

describe("followLibrary", () => {
  it.each([
    {
      name: "a renamed current item takes the new title",
      token: "tok",
      list: [other, { ...playing, title: "New title" }],
      expected: { title: "New title", tags: [] },
    },
    {
      name: "retagged, it takes the new tags",
      token: "tok",
      list: [{ ...playing, tags: [tag] }],
      expected: { title: "Old title", tags: [tag] },
    },
    {
      name: "a list without the current item changes nothing",
      token: "tok",
      list: [{ ...other, title: "Renamed other" }],
      expected: { title: "Old title", tags: [] },
    },
    {
      name: "another user's list changes nothing",
      token: "someone-else",
      list: [{ ...playing, title: "Not yours" }],
      expected: { title: "Old title", tags: [] },
    },
  ])("$name", ({ token, list, expected }) => {
    const client = newTestQueryClient();
    const stop = followLibrary(client);
    client.setQueryData(listAudioQueryKey(token), { data: list as AudioItemDTO[] });
    stop();
    const state = useAudioStore.getState();
    expect({ title: state.audioItem?.title, tags: state.audioItem?.tags }).toEqual(expected);
    // What was loaded stays loaded.
    expect(state.chapter).toBe(chapter);
    expect(state.audioItem?.audioConversion).toBe(playing.audioConversion);
  });

  it("follows the list only while it is watched, and not at all with nothing loaded", () => {
    const client = newTestQueryClient();
    followLibrary(client)();
    client.setQueryData(listAudioQueryKey("tok"), { data: [{ ...playing, title: "Too late" }] });
    expect(useAudioStore.getState().audioItem?.title).toBe("Old title");

    useAudioStore.getState().setAudioItem(null);
    const stop = followLibrary(client);
    client.setQueryData(listAudioQueryKey("tok"), { data: [{ ...playing, title: "Nothing plays" }] });
    stop();
    expect(useAudioStore.getState().audioItem).toBeUndefined();
  });
});
