import type { RequestHandler } from "msw";
import { setupServer } from "msw/node";

/** Origin the request layer is pointed at in unit tests. */
export const TEST_BACKEND_URL = "http://backend.test";

export const backendUrl = (path: string) => `${TEST_BACKEND_URL}${path}`;

/**
 * An MSW server for one test file: listens for the whole file, forgets
 * per-test handlers after each test, and fails on any unexpected request.
 */
export function useMswServer(...handlers: RequestHandler[]) {
  const server = setupServer(...handlers);
  beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
  afterEach(() => server.resetHandlers());
  afterAll(() => server.close());
  return server;
}

/** Records every request the server sees, for assertions on what was sent. */
export function recordRequests(server: ReturnType<typeof setupServer>) {
  const seen: Request[] = [];
  const listener = ({ request }: { request: Request }) => {
    seen.push(request.clone());
  };
  server.events.on("request:start", listener);
  afterEach(() => {
    seen.length = 0;
  });
  return seen;
}
