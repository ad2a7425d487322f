// Lint rules of the client. The import rules keep dependencies flowing one way:
//   contract ← lib ← services/stores ← hooks ← providers/components ← routes
// The contract (the service's wire records and the query cache's keys) is the
// bottom layer, so every layer can name a record without closing a ring.
// Services and stores form one layer: service calls take the token from the
// user store and a few read flags, while stores keep service records.
// Providers and components meet in the middle: views reach the loader through
// a hook's context, and the providers wrap the component kit's own.
// These zones see type-only imports too; scripts/folder-cycles.mjs catches the
// rings they cannot express, between sibling folders of one layer.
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
            {
              target: `${src}/contract`,
              from: src,
              except: ["./contract"],
              message: "the contract is the bottom layer",
            },
            {
              target: `${src}/lib`,
              from: src,
              except: ["./lib", "./contract"],
              message: "lib imports only the contract",
            },
            zone("services", "hooks", "services do not use hooks"),
            zone("services", "components", "services never import components"),
            zone("services", "routes", "services never import routes"),
            zone("services", "providers", "services never import providers"),
            zone("stores", "hooks", "stores do not use hooks"),
            zone("stores", "components", "stores never import components"),
            zone("stores", "routes", "stores never import routes"),
            zone("stores", "providers", "stores never import providers"),
            zone("hooks", "components", "hooks never import components"),
            zone("hooks", "providers", "hooks never import providers"),
            zone("hooks", "routes", "hooks never import routes"),
            zone("components", "routes", "components never import routes"),
            {
              target: `${src}/components/ui`,
              from: [`${src}/services`, `${src}/stores`, `${src}/hooks`, `${src}/providers`, `${src}/routes`],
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
    // Test files may reach across layers to set up their fixtures.
    files: ["**/*.test.{ts,tsx}", "src/test/**", "e2e/**", "bench/**"],
    rules: {
      "import-x/no-restricted-paths": "off",
      // Test helpers named use… (server set-up) are not React hooks.
      "react-hooks/rules-of-hooks": "off",
      "@typescript-eslint/no-this-alias": "off",
    },
  },
);
