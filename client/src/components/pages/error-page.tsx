import { useNavigate } from "@tanstack/react-router";
import { useEffect } from "react";
import { ErrorComponent } from "@/components/misc/error-component";
import { DEV } from "@/lib/env";
import { logger } from "@/lib/logger";
import { useUserToken } from "@/stores/user-store";

const STATUS_TEXTS: Record<number, string> = {
  404: "This page doesn't exist.",
  401: "You aren't authorized to see this page.",
  503: "Server error occurred.",
  418: "🫖",
};

export const GENERIC_ERROR_HEADER = "Something went wrong";

/** The numeric `status` field of a failure value, if it carries one. */
export function errorStatus(error: unknown): number | undefined {
  if (typeof error !== "object" || error === null || !("status" in error)) return undefined;
  const status = (error as { status: unknown }).status;
  return typeof status === "number" ? status : undefined;
}

/** Shown in place of any route whose guard or view failed. */
export function ErrorPage({ error }: { error: unknown }) {
  const status = errorStatus(error);
  const { token } = useUserToken();
  const navigate = useNavigate();

  useEffect(() => {
    logger.log("Checking auth");
    if (!token && status === 401) {
      logger.log("Not authorized, redirecting to login");
      if (!DEV) void navigate({ to: "/login" });
    }
  }, [token, status, navigate]);

  const text = status !== undefined ? STATUS_TEXTS[status] : undefined;
  return (
    <div className="flex h-full w-full items-center justify-center">
      <ErrorComponent header={text ?? GENERIC_ERROR_HEADER} />
    </div>
  );
}
