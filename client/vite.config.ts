import { execSync } from "node:child_process";
import path from "node:path";
import tailwindcss from "@tailwindcss/vite";
import { tanstackRouter } from "@tanstack/router-plugin/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The short hash of the commit being built; absent outside a git checkout.
function commitHash(): string {
  if (process.env.VITE_COMMIT_HASH !== undefined) return process.env.VITE_COMMIT_HASH;
  try {
    return execSync("git rev-parse --short HEAD", { stdio: ["ignore", "pipe", "ignore"] })
      .toString()
      .trim();
  } catch {
    return "";
  }
}

export default defineConfig({
  plugins: [
    // Route code is split by hand: each `*.lazy.tsx` route file becomes its own chunk.
    tanstackRouter({
      target: "react",
      autoCodeSplitting: false,
      routesDirectory: "./src/routes",
      generatedRouteTree: "./src/routes/routeTree.gen.ts",
      routeFileIgnorePattern: "routeTree\\.gen\\.ts|\\.test\\.tsx?$",
    }),
    react(),
    tailwindcss(),
  ],
  define: {
    "import.meta.env.VITE_COMMIT_HASH": JSON.stringify(commitHash()),
  },
  resolve: {
    alias: { "@": path.resolve(__dirname, "src") },
  },
  server: { port: 5173, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: true,
    // Pictures ship as files of their own, except the one portrait the settings view carries inline.
    assetsInlineLimit: (file: string) =>
      file.includes("voice-scarlett") ? true : file.includes("/src/assets/imgs/") ? false : undefined,
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}", "scripts/**/*.test.mjs"],
  },
});
