import { createLazyFileRoute } from "@tanstack/react-router";
import { LoginPage } from "@/components/pages/login-page";

export const Route = createLazyFileRoute("/login")({ component: LoginPage });
