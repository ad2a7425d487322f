import { Search } from "lucide-react";
import { Input } from "@/components/ui/input";

export function SearchCommandInput({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return (
    <Input
      type="search"
      aria-label="Search"
      placeholder="Search by tags or titles"
      icon={<Search aria-hidden="true" />}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      className="rounded-full"
    />
  );
}
