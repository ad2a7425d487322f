import { formatRelative } from "date-fns";
import { enUS } from "date-fns/locale";

/** "today at 3:04 PM", "last Monday at …", or MM/dd/yyyy further away; a missing date counts as now. */
export function relativeDate(ms: number | undefined, now: number = Date.now()): string {
  return formatRelative(new Date(ms ?? now), new Date(now), { locale: enUS });
}
