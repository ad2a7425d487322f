// Lint rules of the client. The import rules keep dependencies flowing one way:
//   lib ← services/stores/hooks ← components ← routes
// Services and stores form one layer: service calls take the token from the
// user store and a few read flags, while stores keep service records.
import js from "@eslint/js";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import { importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const src = "./src";
const zone = (target, from, message) => ({ target: `${src}/${target}`, from: `${src}/${from}`, message });

export default tseslint.config(
  { ignores: ["dist", "node_modules", "src/routes/routeTree.gen.ts", "test-results", "playwright-report"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx,js,mjs}"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "module",
      globals: { ...globals.browser, ...globals.node },
    },
    plugins: { "import-x": importX, "react-hooks": reactHooks },
    settings: {
      "import-x/resolver-next": [createTypeScriptImportResolver({ project: "./tsconfig.json" })],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/extensions": [".ts", ".tsx", ".js", ".mjs"],
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      // Type-only imports count too: a cycle of types still ties the modules together.
      "import-x/no-cycle": ["error", { ignoreExternal: true, includeTypes: true }],
      "import-x/no-restricted-paths": [
        "error",
        {
          zones: [
            zone("services", "hooks", "services do not use hooks"),
            zone("services", "components", "services never import components"),
            zone("services", "routes", "services never import routes"),
            zone("stores", "hooks", "stores do not use hooks"),
            zone("stores", "components", "stores never import components"),
            zone("stores", "routes", "stores never import routes"),
            zone("hooks", "components", "hooks never import components"),
            zone("hooks", "routes", "hooks never import routes"),
            zone("components", "routes", "components never import routes"),
            {
              target: `${src}/components/ui`,
              from: [`${src}/services`, `${src}/stores`, `${src}/hooks`, `${src}/routes`],
              except: [],
              message: "the component kit imports nothing app-specific",
            },
            {
              target: `${src}/components/ui`,
              from: `${src}/components`,
              except: ["./ui"],
              message: "the component kit imports nothing app-specific",
            },
          ],
        },
      ],
    },
  },
  {
    // lib is the bottom layer. Type-only imports of the service records are
    // allowed: they vanish from the built code and the record rules live here.
    files: ["src/lib/**/*.{ts,tsx}"],
    rules: {
      "@typescript-eslint/no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["@/services/*", "@/stores/*", "@/hooks/*", "@/components/*", "@/routes/*"],
              allowTypeImports: true,
              message: "lib is the bottom layer",
            },
          ],
        },
      ],
    },
  },
  {
    // Test files may reach across layers to set up their fixtures.
    files: ["**/*.test.{ts,tsx}", "src/test/**", "e2e/**", "bench/**"],
    rules: {
      "import-x/no-restricted-paths": "off",
      "@typescript-eslint/no-restricted-imports": "off",
      // Test helpers named use… (server set-up) are not React hooks.
      "react-hooks/rules-of-hooks": "off",
      "@typescript-eslint/no-this-alias": "off",
    },
  },
);
