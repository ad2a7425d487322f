import { createLazyFileRoute } from "@tanstack/react-router";
import { NotesPage } from "@/components/pages/notes-page";

export const Route = createLazyFileRoute("/_dashboard/notes")({ component: NotesPage });
