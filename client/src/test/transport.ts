import type * as Transport from "@/services/api/request";
import type { RequestProps } from "@/services/api/request";

export type FakeAnswer = (props: RequestProps) => unknown;

/**
 * The transport module with every exchange handed to `fakes`, keyed
 * "METHOD path", for tests of the hooks and views above the resource
 * fetchers: those call the fetchers of their own module, which a module mock
 * cannot replace. A request no fake expects fails loudly.
 */
export function fakeTransport(real: typeof Transport, fakes: Record<string, FakeAnswer>): typeof Transport {
  const send = async (props: RequestProps) => {
    const fake = fakes[`${props.method} ${props.path}`];
    if (!fake) throw new Error(`Unexpected request ${props.method} ${props.path}`);
    return fake(props);
  };
  return {
    ...real,
    request: send as typeof real.request,
    get: ((props) => send({ ...props, method: "GET" })) as typeof real.get,
    post: ((props) => send({ ...props, method: "POST" })) as typeof real.post,
    patch: ((props) => send({ ...props, method: "PATCH" })) as typeof real.patch,
    deleteReq: ((props) => send({ ...props, method: "DELETE" })) as typeof real.deleteReq,
  };
}
